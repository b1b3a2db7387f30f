#pragma once

#include <juce_graphics/juce_graphics.h>

/** The shared hardware look of every picture: colours, fonts and the parts that
    recur (brushed panels, bevelled buttons, LEDs, screws). */
namespace look
{
    inline const juce::Colour panelTop { 0xff34373c };
    inline const juce::Colour panelBottom { 0xff1b1c1f };
    inline const juce::Colour text { 0xffe6e6e6 };
    inline const juce::Colour dimText { 0xff8a8d92 };
    inline const juce::Colour accent { 0xffffa834 };
    inline const juce::Colour ledGreen { 0xff46f55a };
    inline const juce::Colour ledRed { 0xffff3b30 };
    inline const juce::Colour ledOrange { 0xffff9320 };
    inline const juce::Colour ledYellow { 0xffffe23a };

    juce::Colour ledColour (const juce::String& name);
    juce::Font font (float height, bool bold = true);

    /** Dark brushed metal: a vertical gradient with fine horizontal streaks. */
    void brushedPanel (juce::Graphics& g, juce::Rectangle<float> area, juce::uint32 seed, float brightness = 1.0f);
    void bevel (juce::Graphics& g, juce::Rectangle<float> area, float corner, bool sunken);
    void screw (juce::Graphics& g, juce::Point<float> centre, float radius);
    void led (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool lit);
    /** A bevelled button face with its state: pressed faces are darker and shifted. */
    void buttonFace (juce::Graphics& g, juce::Rectangle<float> area, bool pressed, bool over, float corner);
    void caption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                  juce::Colour colour, float height, juce::Justification justification = juce::Justification::centred);
    /** Capital letters as tall as the area, less a row for their shadow, and nearly as wide,
        squeezed sideways at most to maxSqueeze, and lower where even that would not fit. */
    void capitals (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   juce::Colour colour, float maxSqueeze);
    void glyph (juce::Graphics& g, const juce::String& kind, juce::Rectangle<float> area, juce::Colour colour);
}
