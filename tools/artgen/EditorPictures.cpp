// The KR-404 family editor's own scenery: its background with every section
// panel and caption where the editor places its controls, the chooser panel
// behind the amp, cabinet and microphone pickers, and the cabinet file icons
// kept to the place the editor gives them. Layout coordinates are those of the
// full-size background (1900 x 855); smaller backgrounds scale them.
//
// The two store screens carry a mini editor; their backgrounds get the same
// panels and captions at the places those screens give their controls, and
// leave the store's own part (lists, cart, cabinet page) bare.

#include "Look.h"
#include "Painters.h"

#include <span>

namespace
{
    struct Caption
    {
        const char* text;
        float x, y, width;
    };

    // Sections: panel bounds and the caption at the panel's top.
    struct Section
    {
        juce::Rectangle<float> bounds;
        const char* caption;
    };

    const Section editorSections[] = {
        { { 96, 84, 160, 612 },    "PRESET" },
        { { 270, 84, 96, 612 },    "POWER AMP" },
        { { 590, 100, 586, 596 },  "" },
        { { 1190, 84, 94, 612 },   "LOW CUT" },
        { { 1294, 84, 96, 612 },   "EQ" },
        { { 1400, 84, 94, 612 },   "EXCITER" },
        { { 1505, 84, 124, 612 },  "COMP" },
        { { 1638, 84, 179, 612 },  "PREVIEW" },
        { { 128, 728, 728, 80 },   "" },
        { { 1044, 728, 728, 80 },  "" },
    };

    // Small knobs are 68 wide with their caption under the dial; large ones 86.
    const Caption editorCaptions[] = {
        { "VOLUME", 283, 292, 68 },     { "PRESENCE", 283, 390, 68 },  { "DEPTH", 283, 488, 68 },
        { "PENTODE", 283, 560, 68 },
        { "DISTANCE", 602, 684, 68 },   { "CENTER", 702, 684, 68 },    { "FRONT/BACK", 800, 594, 92 },
        { "TILMIX", 902, 684, 68 },     { "OVERLOAD", 1000, 684, 68 }, { "DRY/WET", 1098, 684, 68 },
        { "MIKING", 596, 560, 62 },
        { "FREQ", 1203, 292, 68 },
        { "BAND 1", 1309, 292, 68 },    { "BAND 2", 1309, 390, 68 },   { "BAND 3", 1309, 488, 68 },
        { "BAND 4", 1309, 587, 68 },    { "BAND 5", 1309, 685, 68 },
        { "GAIN", 1414, 292, 68 },      { "FREQ", 1414, 390, 68 },
        { "THRESHOLD", 1519, 292, 68 }, { "RATIO", 1519, 390, 68 },    { "ATTACK", 1519, 488, 68 },
        { "RELEASE", 1519, 587, 68 },   { "MAKE-UP", 1519, 685, 68 },
        { "GR", 1583, 196, 40 },
        { "IN", 133, 346, 28 },         { "IN", 184, 346, 28 },
        { "OUT", 1683, 346, 40 },       { "OUT", 1734, 346, 40 },
        { "INPUT", 130, 680, 86 },      { "OUTPUT", 1686, 680, 86 },
        { "PAN", 676, 810, 68 },        { "LEVEL", 775, 810, 68 },
        { "PAN", 1594, 810, 68 },       { "LEVEL", 1693, 810, 68 },
    };

    // The KR store screen (1900 x 940 at full size): the editor's left column, power amp and
    // preview column where the editor has them, the miking section moved right of the
    // cabinet page; no mixer bars, the cart and category lists take the bottom.
    const Section krStoreSections[] = {
        { { 96, 84, 160, 612 },    "PRESET" },
        { { 270, 84, 96, 612 },    "POWER AMP" },
        { { 1040, 100, 586, 596 }, "" },
        { { 1638, 84, 179, 612 },  "PREVIEW" },
    };

    const Caption krStoreCaptions[] = {
        { "VOLUME", 283, 292, 68 },     { "PRESENCE", 283, 390, 68 },   { "DEPTH", 283, 488, 68 },
        { "PENTODE", 283, 560, 68 },
        { "DISTANCE", 1052, 684, 68 },  { "CENTER", 1152, 684, 68 },    { "FRONT/BACK", 1250, 594, 92 },
        { "TILMIX", 1352, 684, 68 },    { "OVERLOAD", 1450, 684, 68 },  { "DRY/WET", 1548, 684, 68 },
        { "MIKING", 1046, 560, 62 },
        { "IN", 133, 346, 28 },         { "IN", 184, 346, 28 },
        { "OUT", 1683, 346, 40 },       { "OUT", 1734, 346, 40 },
        { "INPUT", 130, 680, 86 },      { "OUTPUT", 1686, 680, 86 },
    };

    // The Vanta store screen (1880 x 960): preset column, power amp, the miking switch and,
    // below the store's search and filters (left bare), the previewed cabinet and microphone;
    // the microphone editor right of the cabinet page and the output column.
    const Section vantaStoreSections[] = {
        { { 96, 84, 160, 612 },    "PRESET" },
        { { 267, 84, 151, 612 },   "POWER AMP" },
        { { 438, 84, 196, 80 },    "MIKING" },
        { { 438, 330, 196, 366 },  "" },
        { { 1100, 100, 581, 596 }, "" },
        { { 1692, 84, 182, 612 },  "" },
    };

    const Caption vantaStoreCaptions[] = {
        { "VOLUME", 310, 378, 68 },     { "PRESENCE", 310, 476, 68 },   { "DEPTH", 310, 574, 68 },
        { "PENTODE", 310, 646, 68 },
        { "DISTANCE", 1309, 684, 68 },  { "CENTER", 1406, 684, 68 },    { "FRONT/BACK", 1138, 580, 92 },
        { "IN", 133, 346, 28 },         { "IN", 184, 346, 28 },
        { "OUT", 1722, 347, 28 },       { "OUT", 1773, 347, 28 },
        { "OUTPUT", 1746, 291, 68 },    { "SETUP LEVEL", 1718, 664, 86 },
    };

    // The Vanta editor (1589 x 701, drawn reduced at the smaller UI scales, hence larger type):
    // preset column, power amp, miking, the microphone placement and reverb row, the
    // equaliser and the output column, running off the picture's foot since nothing lies below;
    // the editor writes the sections' and knobs' captions itself, as text at every scale.
    const Section vantaEditorSections[] = {
        { { 96, 84, 160, 626 },    "" },
        { { 267, 84, 151, 626 },   "" },
        { { 427, 84, 202, 626 },   "" },
        { { 629, 550, 465, 160 },  "" },
        { { 1094, 550, 114, 160 }, "" },
        { { 1217, 84, 96, 626 },   "" },
        { { 1322, 84, 186, 626 },  "" },
    };


    // The KR-404 family's backgrounds at half size: captions of 5 pixels could not be read.
    constexpr float krMinCaptionPixels = 9.0f;
    // Knobs stand at least 96 apart and are 68 wide: a caption may take 1.4 times that.
    constexpr float smallCaptionWidening = 1.4f;

    void sectionPanel (juce::Graphics& g, juce::Rectangle<float> r, float s)
    {
        g.setColour (juce::Colours::black.withAlpha (0.28f));
        g.fillRoundedRectangle (r, 8.0f * s);
        look::bevel (g, r, 8.0f * s, true);
    }

    /** One captioned background: its section panels, knob captions and, on the editor,
        the instance letters of the mixer bars. */
    struct Scenery
    {
        float fullWidth;
        std::span<const Section> sections;
        std::span<const Caption> captions;
        bool instanceLetters;
        float captionHeight = 11.0f;
        /** The smallest caption type in pixels: scaled down with the picture below this, a
            caption can no longer be read. */
        float minCaptionPixels = 0.0f;
    };

    void captionedBackground (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> a, const Scenery& scenery)
    {
        const float s = a.getWidth() / scenery.fullWidth;
        // Small type on dark metal needs the brighter grey to be read.
        const bool small = scenery.captionHeight * s < scenery.minCaptionPixels;
        look::brushedPanel (g, a, (juce::uint32) picture.name.hashCode());
        look::bevel (g, a, 0.0f, false);
        const float r = juce::jmax (3.0f, 9.0f * s);

        for (auto c : { a.getTopLeft(), a.getTopRight(), a.getBottomLeft(), a.getBottomRight() })
            look::screw (g, c + juce::Point<float> (c.x > a.getCentreX() ? -2.5f * r : 2.5f * r, c.y > a.getCentreY() ? -2.5f * r : 2.5f * r), r);

        for (const auto& section : scenery.sections)
        {
            const auto bounds = section.bounds * s;
            sectionPanel (g, bounds, s);

            if (*section.caption != 0)
            {
                const float height = juce::jmax (13.0f * s, scenery.minCaptionPixels);
                const auto captionArea = bounds.withHeight (height + 5.0f * s).translated (0.0f, 2.0f * s);
                look::caption (g, section.caption, captionArea, small ? look::text : look::dimText, height);
            }
        }

        for (const auto& c : scenery.captions)
        {
            const auto area = juce::Rectangle<float> (c.x, c.y, c.width, scenery.captionHeight + 3.0f) * s;

            if (small)
            {
                // Grown past the scaled size, a caption stays under its knob, centred on it, and
                // takes some of the room between the knobs for its letters.
                const float height = scenery.minCaptionPixels;
                look::caption (g, c.text, area.withSizeKeepingCentre (area.getWidth() * smallCaptionWidening, height + 1.0f)
                                              .withY (area.getY()), look::text, height);
            }
            else
            {
                look::caption (g, c.text, area, look::dimText, scenery.captionHeight * s);
            }
        }

        if (scenery.instanceLetters)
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
        captionedBackground (g, picture, area, { 1900.0f, editorSections, editorCaptions, true, 11.0f, krMinCaptionPixels });
    else if (picture.style == "krstore")
        captionedBackground (g, picture, area, { 1900.0f, krStoreSections, krStoreCaptions, false, 11.0f, krMinCaptionPixels });
    else if (picture.style == "vantastore")
        captionedBackground (g, picture, area, { 1880.0f, vantaStoreSections, vantaStoreCaptions, false });
    else if (picture.style == "vantabackground")
        captionedBackground (g, picture, area, { 1589.0f, vantaEditorSections, {}, false, 12.0f });
    else if (picture.style == "chooser")
        chooser (g, area);
    else
        return false;

    return true;
}
