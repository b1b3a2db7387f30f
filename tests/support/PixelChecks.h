#pragma once

#include <juce_graphics/juce_graphics.h>

/** The brightest pixel of an area of a painted screen: captions are light text on dark metal. */
inline float brightestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    float brightest = 0.0f;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            brightest = juce::jmax (brightest, image.getPixelAt (x, y).getBrightness());

    return brightest;
}
