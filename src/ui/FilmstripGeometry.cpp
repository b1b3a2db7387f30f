/*
 * Works out frame count, frame size and frame position in a filmstrip picture by whole-number
 * division.
 */
#include "ui/FilmstripGeometry.h"

FilmstripGeometry FilmstripGeometry::fromImage (const juce::Image& image, int frames, bool horizontal) noexcept
{
    FilmstripGeometry geometry;
    const int width = image.getWidth();
    const int height = image.getHeight();

    if (frames == -1)
    {
        const int side = horizontal ? height : width;

        if (side <= 0)
            return geometry;

        // A horizontal strip of 640 by 64 gives 10 frames of 64 by 64.
        geometry.numFrames = horizontal ? width / height : height / width;
        geometry.frameWidth = side;
        geometry.frameHeight = side;
        return geometry;
    }

    if (frames <= 0)
        return geometry;

    geometry.numFrames = frames;
    // A remainder is left unused at the end: 100 pixels in 3 frames gives 33 each.
    geometry.frameWidth = horizontal ? width / frames : width;
    geometry.frameHeight = horizontal ? height : height / frames;
    return geometry;
}

juce::Point<int> FilmstripGeometry::frameOrigin (int frame, int frameWidth, int frameHeight, bool horizontal) noexcept
{
    return horizontal ? juce::Point<int> (frame * frameWidth, 0)
                      : juce::Point<int> (0, frame * frameHeight);
}
