#pragma once

#include <juce_graphics/juce_graphics.h>

/** The three pictures of one button state. */
struct StateImageSet
{
    juce::Image normal;
    juce::Image over;
    juce::Image down;
};
