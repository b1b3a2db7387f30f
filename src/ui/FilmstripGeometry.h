#pragma once

#include <juce_graphics/juce_graphics.h>

/** How a filmstrip picture divides into frames. */
struct FilmstripGeometry
{
    int numFrames = 0;
    int frameWidth = 0;
    int frameHeight = 0;

    /** Frames side by side (horizontal) or one below the other. A frame count of
        -1 means square frames. A null picture or a count of 0 gives no frames
        rather than a division by zero. */
    static FilmstripGeometry fromImage (const juce::Image& image, int frames, bool horizontal) noexcept;

    /** Top-left corner of a frame inside the filmstrip picture. */
    static juce::Point<int> frameOrigin (int frame, int frameWidth, int frameHeight, bool horizontal) noexcept;
};
