/*
 * Paints the pictures of the small controls: buttons, tabs, toggles, switches, lamps and stars.
 * paintControl() picks a painter by the picture's style, and the painter reads the state to show
 * from the same PictureSpec: its caption, its name or its pressed, over, on and linked flags.
 * Painters build a picture back to front from the look:: primitives, face first and lamp or
 * caption over it, so the order of their calls is the order of the layers. Nothing is kept from
 * one picture to the next.
 */
#include "Look.h"
#include "Painters.h"

namespace
{
    // A caption of just "-" means none and gives an empty string, which toggle() uses to choose
    // its layout. Underscores stand for spaces: "LOW_CUT" is written "LOW CUT".
    juce::String captionText (const PictureSpec& picture)
    {
        return picture.caption == "-" ? juce::String() : picture.caption.replaceCharacter ('_', ' ');
    }

    // Corner, side margins and text size all follow the height, so one painter serves every size.
    // With textScale 0.66 a face 24 pixels high gets text of about 15.8.
    void button (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> a, float textScale)
    {
        look::buttonFace (g, a, picture.isPressed(), picture.isOver(), a.getHeight() * 0.22f);
        auto colour = picture.isOver() ? juce::Colours::white : look::text;
        // Only the sides are inset, clear of the rounded corners. The text drops a pixel when
        // pressed, to move with the face.
        look::caption (g, captionText (picture), a.reduced (a.getHeight() * 0.2f, 0.0f).translated (0.0f, picture.isPressed() ? 1.0f : 0.0f),
                       colour, a.getHeight() * textScale);
    }

    // The bar is cut from the area first, so the caption is centred and sized in what remains. At
    // 40 high the bar takes 4 and leaves 36; textScale 0.9 then gives text of 32.4.
    void tab (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> a, float textScale)
    {
        bool on = picture.isOn();
        look::buttonFace (g, a, picture.isPressed(), picture.isOver(), 4.0f);
        // The final shift lifts the bar off the lower edge, over the foot of the caption's area:
        // 36-40 becomes 33-37.
        auto bar = a.removeFromBottom (juce::jmax (3.0f, a.getHeight() * 0.1f)).reduced (a.getWidth() * 0.12f, 0.0f).translated (0.0f, -3.0f);
        g.setColour (on ? look::accent : juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (bar, 1.5f);
        look::caption (g, captionText (picture), a.reduced (4.0f, 0.0f), on ? look::accent : look::text, a.getHeight() * textScale);
    }

    // Linked wins over on: a linked toggle is lit orange whether or not it is on. The caption
    // decides between a lamp strip and a round lamp at the left.
    void toggle (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> a)
    {
        look::buttonFace (g, a, picture.isPressed(), picture.isOver(), 3.0f);
        auto inner = a.reduced (3.0f);

        // Without a caption the program writes the caption over the face, whole width, at
        // the height of its other text: the state shows in a lamp strip along the lower edge
        // (the text leaves that share of the height free).
        if (captionText (picture).isEmpty())
        {
            constexpr float lampShare = 0.14f;
            // On a face 50 high the strip is 7 high and lifted by 2, so it runs from 41 to 48.
            auto strip = a.withTop (a.getBottom() - a.getHeight() * lampShare).reduced (a.getWidth() * 0.12f, 0.0f)
                             .translated (0.0f, -a.getHeight() * 0.04f);
            auto colour = picture.isLinked() ? look::ledOrange : look::ledGreen;
            const bool lit = picture.isOn() || picture.isLinked();
            // Unlit, the strip keeps a dark, greyed trace of its hue, so the lamp can still be
            // seen when off.
            g.setColour (lit ? colour : colour.darker (2.2f).withMultipliedSaturation (0.4f));
            g.fillRoundedRectangle (strip, strip.getHeight() * 0.5f);
            return;
        }

        // removeFromLeft() takes a square off inner and leaves the rest for the caption. A 100 x
        // 30 toggle has a 94 x 24 inner: 24 for the lamp, 70 for the text.
        auto ledArea = inner.removeFromLeft (inner.getHeight()).reduced (inner.getHeight() * 0.12f);
        auto colour = picture.isLinked() ? look::ledOrange : look::ledGreen;
        look::led (g, ledArea, colour, picture.isOn() || picture.isLinked());
        look::caption (g, captionText (picture), inner, look::text, a.getHeight() * 0.5f);
    }

    // The caption is the glyph's name and goes to look::glyph() as it is, without captionText(). A
    // corner of half the height makes a square face a circle.
    void icon (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> a)
    {
        auto face = a.reduced (1.0f);
        // Only the star shows the on state; other icons ignore it. Its accent colour also wins
        // over the white of the over state.
        bool on = picture.caption == "star" && picture.isOn();
        look::buttonFace (g, face, picture.isPressed(), picture.isOver(), face.getHeight() * 0.5f);
        auto colour = on ? look::accent : picture.isOver() ? juce::Colours::white : look::text;
        look::glyph (g, picture.caption, face.reduced (face.getWidth() * 0.18f).translated (0.0f, picture.isPressed() ? 1.0f : 0.0f), colour);
    }

    // The caption names the knob's position: "left" and "right" lay the slot flat, and anything
    // but "left", "right" or "up" puts the knob at the bottom.
    void toggleSwitch (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> a)
    {
        bool horizontal = picture.caption == "left" || picture.caption == "right";
        auto slot = a.reduced (horizontal ? 3.0f : 5.0f, horizontal ? 5.0f : 3.0f);
        g.setColour (juce::Colour (0xff0d0e10));
        g.fillRoundedRectangle (slot, juce::jmin (slot.getWidth(), slot.getHeight()) * 0.5f);
        look::bevel (g, slot, juce::jmin (slot.getWidth(), slot.getHeight()) * 0.5f, true);
        // The knob is sized from the whole area, not the slot, so it overhangs the slot's long
        // sides. At 40 x 24 the slot is 34 x 14 and the knob 22 across, placed at x 1 for "left"
        // and x 17 for "right".
        auto size = juce::jmin (a.getWidth(), a.getHeight()) - 2.0f;
        auto knob = juce::Rectangle<float> (size, size);
        knob = picture.caption == "left"  ? knob.withPosition (a.getX() + 1, a.getY() + 1)
             : picture.caption == "right" ? knob.withPosition (a.getRight() - size - 1, a.getY() + 1)
             : picture.caption == "up"    ? knob.withPosition (a.getX() + 1, a.getY() + 1)
                                       : knob.withPosition (a.getX() + 1, a.getBottom() - size - 1);
        g.setGradientFill ({ juce::Colour (0xffe0e3e8), knob.getX(), knob.getY(), juce::Colour (0xff61656b), knob.getRight(), knob.getBottom(), false });
        g.fillEllipse (knob);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawEllipse (knob, 1.0f);
    }

    // The lamp alone shows the state, lit for the exact caption "on"; the face has no pressed or
    // over look.
    void key (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> a)
    {
        bool on = picture.caption == "on";
        look::buttonFace (g, a.reduced (2.0f), false, false, 6.0f);
        look::led (g, a.reduced (a.getWidth() * 0.28f), look::ledRed, on);
    }

    void store (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> a)
    {
        look::buttonFace (g, a, picture.isPressed(), picture.isOver(), 8.0f);
        auto inner = a.reduced (6.0f);
        // "OFF" is a state and not a text: it dims cart and word, and the word stays "STORE". Only
        // "NEW" changes the word.
        bool on = picture.caption != "OFF";
        // This takes the upper 62% from inner, so it must come before the caption, which uses what
        // is left.
        look::glyph (g, "cart", inner.removeFromTop (inner.getHeight() * 0.62f), on ? look::accent : look::dimText);
        look::caption (g, picture.caption == "NEW" ? "NEW" : "STORE", inner, on ? look::text : look::dimText, inner.getHeight() * 0.9f);
    }

    void status (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> a)
    {
        g.setColour (juce::Colour (0xff141518));
        g.fillRoundedRectangle (a, a.getHeight() * 0.5f);
        look::bevel (g, a, a.getHeight() * 0.5f, true);
        // The lamp is lit in both states and its colour tells them apart: green for exactly
        // "ONLINE", red for any other caption.
        bool on = picture.caption == "ONLINE";
        look::led (g, a.withWidth (a.getHeight()).reduced (a.getHeight() * 0.2f).translated (4.0f, 0.0f), on ? look::ledGreen : look::ledRed, true);
        look::caption (g, captionText (picture), a.withTrimmedLeft (a.getHeight()), look::text, a.getHeight() * 0.5f);
    }

    void stars (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> a)
    {
        // The leading number is the count of bright stars: "3" gives three bright and two dim.
        // Text without a number gives 0, and anything above 5 fills all five.
        int filled = picture.caption.getIntValue();

        for (int i = 0; i < 5; ++i)
            look::glyph (g, "star", a.withWidth (a.getWidth() / 5.0f).translated (i * a.getWidth() / 5.0f, 0.0f),
                         i < filled ? look::accent : look::dimText.withAlpha (0.6f));
    }

    // The state comes from the picture's name, not its flags: the last digit from 1 to 4 anywhere
    // in it. "scale150_3" keeps "13", then "3", so pressed. A name with none of these digits gives
    // 0 and looks normal.
    void scaleButton (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> a)
    {
        // States 1 to 4: normal, over, pressed, selected.
        int state = picture.name.retainCharacters ("1234").getLastCharacters (1).getIntValue();
        look::buttonFace (g, a.reduced (1.0f), state == 3, state == 2, 5.0f);
        look::caption (g, picture.caption, a, state == 4 ? look::accent : look::text, a.getHeight() * 0.45f);
    }

    // The caption is a colour name for ledColour(), and the lamp is always lit.
    void led (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> a)
    {
        look::led (g, a, look::ledColour (picture.caption), true);
    }
}

// Returns false, with nothing drawn, for a style it does not know, as paintEditorScene() does. A
// new style needs its branch before the final else.
bool paintControl (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> area)
{
    const auto& s = picture.style;

    // Prompt buttons are only 24 pixels high and are drawn smaller still in scaled
    // prompts, and the small tiles (Quit) and the memory managers' mode tabs are drawn at
    // half size or less: their captions fill more of the face to stay readable.
    if (s == "button")          button (g, picture, area, area.getHeight() <= 24.0f ? 0.66f : 0.52f);
    else if (s == "tile")       button (g, picture, area, area.getWidth() <= 120.0f ? 0.78f : 0.42f);
    else if (s == "tab")        tab (g, picture, area, area.getHeight() >= 40.0f ? 0.9f : 0.55f);
    else if (s == "toggle")     toggle (g, picture, area);
    else if (s == "icon")       icon (g, picture, area);
    else if (s == "glyph")      look::glyph (g, picture.caption, area, picture.has ("grey") || picture.has ("neg") ? look::dimText : look::text);
    else if (s == "switch")     toggleSwitch (g, picture, area);
    else if (s == "key")        key (g, picture, area);
    else if (s == "store")      store (g, picture, area);
    else if (s == "status")     status (g, picture, area);
    else if (s == "stars")      stars (g, picture, area);
    else if (s == "star")       look::glyph (g, "star", area, picture.caption == "1" ? look::accent.brighter (0.35f) : look::accent);
    else if (s == "scale")      scaleButton (g, picture, area);
    else if (s == "led")        led (g, picture, area);
    else if (s == "caption")    look::caption (g, captionText (picture), area, look::text, area.getHeight() * 0.7f);
    // Labels whose capitals fill their picture: the smallest are only 8 pixels high.
    else if (s == "capitals")   look::capitals (g, captionText (picture), area, look::text, 0.8f);
    else return false;

    return true;
}
