#include "gallery/GalleryArt.h"

#include "ui/UiResources.h"

namespace
{
    // Radians, clockwise from twelve o'clock: 216 degrees, at the lower left. The end is 504, the
    // same place as 144, at the lower right; keeping it above the start makes the 288-degree sweep
    // pass over the top.
    constexpr float startAngle = juce::MathConstants<float>::pi * 1.2f;
    constexpr float endAngle = juce::MathConstants<float>::pi * 2.8f;
}

juce::Image GalleryArt::resourceOr (const char* resourceName, const juce::Image& standIn)
{
    const auto image = UiResources::getImage (resourceName);
    return image.isValid() ? image : standIn;
}

juce::Image GalleryArt::buttonFace (const juce::String& caption, juce::Colour colour, int width, int height,
                                    bool lit, bool pressed)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    auto face = lit ? colour.brighter (0.6f) : colour.darker (0.4f);

    // Applied after the lit choice, so a pressed button still shows whether it is lit.
    if (pressed)
        face = face.darker (0.5f);

    // One pixel in, so that the outer 0.75 pixel of the outline is not cut off by the image.
    const auto area = image.getBounds().toFloat().reduced (1.0f);
    g.setColour (face);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (area, 6.0f, 1.5f);
    g.setColour (lit ? juce::Colours::black : juce::Colours::white);
    g.setFont ((float) height * 0.4f);
    g.drawText (caption, image.getBounds(), juce::Justification::centred);
    return image;
}

juce::Image GalleryArt::knobFilmstrip (int frames, int size)
{
    juce::Image image (juce::Image::ARGB, size, size * frames, true);
    juce::Graphics g (image);

    for (int i = 0; i < frames; ++i)
    {
        const auto area = juce::Rectangle<float> (0.0f, (float) (i * size), (float) size, (float) size).reduced (3.0f);
        // The jmax keeps a strip of one frame from dividing by zero; it then shows the start
        // angle. With 5 frames, frame 2 is at 1.2 pi + 1.6 pi * 2 / 4 = 2 pi, straight up.
        const float angle = startAngle + (endAngle - startAngle) * (float) i / (float) juce::jmax (1, frames - 1);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF6A6A6A), area.getTopLeft(),
                                                 juce::Colour (0xFF1E1E1E), area.getBottomRight(), false));
        g.fillEllipse (area);
        g.setColour (juce::Colours::black);
        g.drawEllipse (area, 2.0f);

        juce::Path pointer;
        // Built above the origin, so that the rotation turns it about the knob's centre before it
        // is moved there; in the other order it would swing about the image's corner.
        pointer.addRoundedRectangle (-2.0f, -area.getHeight() * 0.45f, 4.0f, area.getHeight() * 0.25f, 2.0f);
        g.setColour (juce::Colour (0xFFFFB000));
        g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (area.getCentre()));
    }

    return image;
}

juce::Image GalleryArt::ringFilmstrip (int frames, int size, juce::Colour colour, bool withTrack)
{
    juce::Image image (juce::Image::ARGB, size, size * frames, true);
    juce::Graphics g (image);

    for (int i = 0; i < frames; ++i)
    {
        const auto area = juce::Rectangle<float> (0.0f, (float) (i * size), (float) size, (float) size).reduced (2.0f);
        const float angle = startAngle + (endAngle - startAngle) * (float) i / (float) juce::jmax (1, frames - 1);

        juce::Path track, value;
        // The 3 pixels make room for the outer half of the 5 pixel stroke: at size 64 the radius
        // is 60 / 2 - 3 = 27, and the stroke ends at 29.5 of 30.
        track.addCentredArc (area.getCentreX(), area.getCentreY(), area.getWidth() / 2 - 3, area.getHeight() / 2 - 3,
                             0.0f, startAngle, endAngle, true);
        value.addCentredArc (area.getCentreX(), area.getCentreY(), area.getWidth() / 2 - 3, area.getHeight() / 2 - 3,
                             0.0f, startAngle, angle, true);
        if (withTrack)
        {
            g.setColour (juce::Colour (0xFF303030));
            g.strokePath (track, juce::PathStrokeType (5.0f));
        }

        g.setColour (colour);
        g.strokePath (value, juce::PathStrokeType (5.0f));
    }

    return image;
}

juce::Image GalleryArt::spinnerFilmstrip (int frames, int size)
{
    juce::Image image (juce::Image::ARGB, size, size * frames, true);
    juce::Graphics g (image);

    for (int i = 0; i < frames; ++i)
    {
        const auto centre = juce::Point<float> ((float) size / 2, (float) (i * size) + (float) size / 2);
        // With 8 frames a step is 45 degrees and the last frame stands at 315, so going back to
        // frame 0 is one more even step.
        const float turn = juce::MathConstants<float>::twoPi * (float) i / (float) frames;

        for (int dot = 0; dot < 8; ++dot)
        {
            const float angle = turn + juce::MathConstants<float>::twoPi * (float) dot / 8.0f;
            const auto p = centre.getPointOnCircumference ((float) size * 0.35f, angle);
            // Opacity climbs clockwise from 0.2 to 0.9, so the brightest dot leads the turn.
            g.setColour (juce::Colours::white.withAlpha (0.2f + 0.1f * (float) dot));
            g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (p));
        }
    }

    return image;
}

juce::Image GalleryArt::needleFilmstrip (int frames, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height * frames, true);
    juce::Graphics g (image);

    for (int i = 0; i < frames; ++i)
    {
        const auto area = juce::Rectangle<float> (0.0f, (float) (i * height), (float) width, (float) height);
        g.setColour (juce::Colour (0xFFEDE3C8));
        g.fillRoundedRectangle (area.reduced (2.0f), 6.0f);

        const auto pivot = juce::Point<float> (area.getCentreX(), area.getBottom() - 8.0f);
        // Zero is straight up, so the needle swings 0.8 radians, about 46 degrees, to either side.
        const float angle = -0.8f + 1.6f * (float) i / (float) juce::jmax (1, frames - 1);
        g.setColour (juce::Colours::black);
        g.drawLine (juce::Line<float> (pivot, pivot.getPointOnCircumference ((float) height * 0.8f, angle)), 2.0f);
        g.fillEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (pivot));
    }

    return image;
}

juce::Image GalleryArt::progressFilmstrip (int frames, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width * frames, height, true);
    juce::Graphics g (image);

    for (int i = 0; i < frames; ++i)
    {
        const auto area = juce::Rectangle<float> ((float) (i * width), 0.0f, (float) width, (float) height).reduced (2.0f);
        g.setColour (juce::Colour (0xFF2A2A2A));
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (juce::Colour (0xFF2FA84F));
        // At width 104 the bar has 100 pixels to fill, so 5 frames show 0, 25, 50, 75 and 100.
        g.fillRoundedRectangle (area.withWidth (area.getWidth() * (float) i / (float) juce::jmax (1, frames - 1)), 4.0f);
    }

    return image;
}

juce::Image GalleryArt::led (juce::Colour colour, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.setColour (colour);
    g.fillRoundedRectangle (image.getBounds().toFloat().reduced (1.0f), 2.0f);
    return image;
}

juce::Image GalleryArt::plate (juce::Colour colour, int width, int height, const juce::String& caption)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.setColour (colour);
    g.fillRoundedRectangle (image.getBounds().toFloat(), 8.0f);
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    g.setFont ((float) height * 0.12f);
    g.drawText (caption, image.getBounds().reduced (6), juce::Justification::topLeft);
    return image;
}
