// The editors' own scenery: their backgrounds with every section panel where the
// editor places its controls (the editors write the captions as text), the chooser
// panel behind the amp, cabinet and microphone pickers, and the cabinet file icons
// kept to the place the editor gives them. Layout coordinates are those of the
// full-size background; smaller backgrounds scale them.
//
// The two store screens carry a mini editor; their backgrounds get the same
// panels at the places those screens give their controls, and leave the store's
// own part (lists, cart, cabinet page) bare.

#include "Look.h"
#include "Painters.h"

#include <span>

namespace
{
    // Panels of the sections, where the screens place their controls; the screens write the
    // sections' titles and the knobs' names over them as text.
    const juce::Rectangle<float> editorSections[] = {
        { 96, 84, 160, 612 },   { 270, 84, 96, 612 },   { 590, 100, 586, 596 }, { 1190, 84, 94, 612 },
        { 1294, 84, 96, 612 },  { 1400, 84, 94, 612 },  { 1505, 84, 124, 612 }, { 1638, 84, 179, 612 },
        { 128, 728, 728, 80 },  { 1044, 728, 728, 80 },
    };

    // The KR store screen (1900 x 940 at full size): the editor's left column, power amp and
    // preview column where the editor has them, the miking section moved right of the
    // cabinet page; no mixer bars, the cart and category lists take the bottom.
    const juce::Rectangle<float> krStoreSections[] = {
        { 96, 84, 160, 612 },   { 270, 84, 96, 612 },   { 1040, 100, 586, 596 }, { 1638, 84, 179, 612 },
    };

    // The Vanta store screen (1880 x 960): preset column, power amp, the miking switch and,
    // below the store's search and filters (left bare), the previewed cabinet and microphone;
    // the microphone editor right of the cabinet page and the output column.
    const juce::Rectangle<float> vantaStoreSections[] = {
        { 96, 84, 160, 612 },   { 267, 84, 151, 612 },  { 438, 84, 196, 80 },   { 438, 330, 196, 366 },
        { 1100, 100, 581, 596 }, { 1692, 84, 182, 612 },
    };

    // The Vanta editor (1589 x 701, drawn reduced at the smaller UI scales): preset column,
    // power amp, miking, the microphone placement and reverb row, the equaliser and the output
    // column, running off the picture's foot since nothing lies below.
    const juce::Rectangle<float> vantaEditorSections[] = {
        { 96, 84, 160, 626 },   { 267, 84, 151, 626 },  { 427, 84, 202, 626 },  { 629, 550, 465, 160 },
        { 1094, 550, 114, 160 }, { 1217, 84, 96, 626 }, { 1322, 84, 186, 626 },
    };

    void sectionPanel (juce::Graphics& g, juce::Rectangle<float> r, float s)
    {
        g.setColour (juce::Colours::black.withAlpha (0.28f));
        g.fillRoundedRectangle (r, 8.0f * s);
        look::bevel (g, r, 8.0f * s, true);
    }

    /** One background: brushed metal, screws in its corners, its section panels and, on the
        editor, the instance letters of the mixer bars. */
    void panelledBackground (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> a, float fullWidth,
                             std::span<const juce::Rectangle<float>> sections, bool instanceLetters)
    {
        const float s = a.getWidth() / fullWidth;
        look::brushedPanel (g, a, (juce::uint32) picture.name.hashCode());
        look::bevel (g, a, 0.0f, false);
        const float r = juce::jmax (3.0f, 9.0f * s);

        for (auto c : { a.getTopLeft(), a.getTopRight(), a.getBottomLeft(), a.getBottomRight() })
            look::screw (g, c + juce::Point<float> (c.x > a.getCentreX() ? -2.5f * r : 2.5f * r, c.y > a.getCentreY() ? -2.5f * r : 2.5f * r), r);

        for (const auto& section : sections)
            sectionPanel (g, section * s, s);

        if (instanceLetters)
        {
            // The instance letters at the left of the two mixer bars.
            look::caption (g, "A", juce::Rectangle<float> (140, 744, 30, 48) * s, look::text.withAlpha (0.6f), 34.0f * s);
            look::caption (g, "B", juce::Rectangle<float> (1056, 744, 30, 48) * s, look::text.withAlpha (0.6f), 34.0f * s);
        }
    }

    void chooser (juce::Graphics& g, juce::Rectangle<float> a)
    {
        const float corner = a.getWidth() * 0.05f;
        g.setGradientFill ({ juce::Colour (0xff222428), 0.0f, a.getY(), juce::Colour (0xff141517), 0.0f, a.getBottom(), false });
        g.fillRoundedRectangle (a.reduced (1.0f), corner);
        look::bevel (g, a.reduced (1.0f), corner, true);

        // Thin rules between the three pickers: amp, cabinet, microphone.
        g.setColour (juce::Colours::white.withAlpha (0.06f));

        for (float y : { 172.0f, 392.0f })
            g.fillRect (a.getX() + a.getWidth() * 0.08f, a.getY() + y / 570.0f * a.getHeight(), a.getWidth() * 0.84f, 1.0f);
    }
}

juce::Rectangle<float> fileIconArea (const PictureSpec& picture, juce::Rectangle<float> a)
{
    // Where the editor shows these pictures, the drawing must stay clear of the cabinet
    // list below it: the empty-file picture sits at (412, 354), the user files at (426, 328),
    // and their drawing is kept inside x 422-546, y 320-458 of the editor.
    if (picture.name == "nofile2_png")
        return { a.getX() + 10.0f, a.getY(), 124.0f, 104.0f };

    if (picture.name == "kur_user4_png" || picture.name == "kur_wav4_png")
        return { a.getX(), a.getY(), 120.0f, 130.0f };

    return a;
}

bool paintEditorScene (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> area)
{
    if (picture.style == "krbackground")
        panelledBackground (g, picture, area, 1900.0f, editorSections, true);
    else if (picture.style == "krstore")
        panelledBackground (g, picture, area, 1900.0f, krStoreSections, false);
    else if (picture.style == "vantastore")
        panelledBackground (g, picture, area, 1880.0f, vantaStoreSections, false);
    else if (picture.style == "vantabackground")
        panelledBackground (g, picture, area, 1589.0f, vantaEditorSections, false);
    else if (picture.style == "chooser")
        chooser (g, area);
    else
        return false;

    return true;
}
