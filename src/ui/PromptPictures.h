#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The picture buttons and the grey background of the scaled prompts. */
namespace PromptPictures
{
    constexpr int backgroundWidth = 984;
    constexpr int backgroundHeight = 700;

    /** Gives the button its normal (also mouse-over) and pressed pictures; a
        missing picture is drawn as a plain button with the caption. */
    void setButtonImages (juce::ImageButton& button, const char* normalName, const char* pressedName,
                          int width, int height, const juce::String& caption, bool resizeToImage);

    /** The region (100, 100) to (800, 400) of the grey background, drawn into the area. */
    void drawBackground (juce::Graphics& g, juce::Rectangle<int> area);

    /** A prompt's face: white, the region (100, 100) to (800, 400) of the grey background
        drawn into the area, and a one-pixel border. */
    void drawFrame (juce::Graphics& g, juce::Rectangle<int> area);
}
