#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the display shows, as the user sees it: the pixels of an area of the screen, read
    back from the display whatever window they belong to. Null when the display gives none. */
juce::Image captureScreen (juce::Rectangle<int> screenArea);

/** The share (0..1) of the pixels of two images of one size that differ by no more than
    tolerance in each channel. */
float shareOfMatchingPixels (const juce::Image& a, const juce::Image& b, int tolerance = 8);
