/*
 * Paints a rotary slider from up to three images, stacked as background, overlay frame and knob
 * frame, with the knob on top. The strip setters work out frame count and frame size once, and
 * paint then turns the slider's value into a frame of each strip and copies that frame to its
 * scaled place. Both strips follow the same value and range, and the range is set by the knob
 * strip.
 */
#include "ui/BackgroundSlider.h"

#include "ui/FilmstripGeometry.h"
#include "ui/UiScale.h"

BackgroundSlider::BackgroundSlider (const juce::String& name)
    : juce::Slider (name)
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

BackgroundSlider::~BackgroundSlider() = default;

void BackgroundSlider::setBackgroundImage (const juce::Image& image)
{
    mBackground = image;
}

void BackgroundSlider::setFilmstrip (const juce::Image& image, int frames, bool vertical)
{
    mFilmstrip = image;
    mFilmstripVertical = vertical;
    // The geometry helper takes the opposite flag, true for a horizontal strip; paint passes it
    // the same way.
    const auto geometry = FilmstripGeometry::fromImage (image, frames, ! vertical);
    mNumFrames = geometry.numFrames;
    mFrameWidth = geometry.frameWidth;
    mFrameHeight = geometry.frameHeight;
    // With 64 frames the values run from 0 to 63. JUCE pulls the current value into the new
    // limits.
    setRange (0.0, (double) (frames - 1), 1.0);
}

void BackgroundSlider::setOverlayFilmstrip (const juce::Image& image, int frames, bool vertical, bool reversed)
{
    mOverlay = image;
    mOverlayVertical = vertical;
    mOverlayReversed = reversed;
    const auto geometry = FilmstripGeometry::fromImage (image, frames, ! vertical);
    mOverlayFrames = geometry.numFrames;
    mOverlayFrameWidth = geometry.frameWidth;
    mOverlayFrameHeight = geometry.frameHeight;
}

void BackgroundSlider::setFilmstripPosition (int x, int y)
{
    mFilmstripX = x;
    mFilmstripY = y;
}

void BackgroundSlider::setOverlayPosition (int x, int y)
{
    mOverlayX = x;
    mOverlayY = y;
}

int BackgroundSlider::getKnobFrame() const
{
    // The range counts the values, hence the 1: for 0 to 63 it is 64, so with 64 frames value 40
    // shows frame 40. The minimum is not subtracted from the value, so the range has to start at
    // 0.
    const double range = getMaximum() - getMinimum() + 1.0;
    return juce::roundToInt (getValue() / range * (double) mNumFrames);
}

int BackgroundSlider::getOverlayFrame() const
{
    if (! mOverlay.isValid())
        return -1;

    const double range = getMaximum() - getMinimum() + 1.0;
    const int frame = juce::roundToInt (getValue() / range * (double) mOverlayFrames);
    // With 64 values and 32 overlay frames, value 40 gives frame 20, or 32 - 20 - 1 = 11 when
    // reversed.
    return mOverlayReversed ? mOverlayFrames - frame - 1 : frame;
}

void BackgroundSlider::paint (juce::Graphics& g)
{
    const float scale = getConfiguredGuiScale();
    auto s = [scale] (int v) { return scaleCoordinate (v, scale); };

    if (mBackground.isValid())
        g.drawImage (mBackground, 0, 0, s (mBackground.getWidth()), s (mBackground.getHeight()),
                     0, 0, mBackground.getWidth(), mBackground.getHeight(), false);

    if (mOverlay.isValid())
    {
        const auto origin = FilmstripGeometry::frameOrigin (getOverlayFrame(), mOverlayFrameWidth,
                                                            mOverlayFrameHeight, ! mOverlayVertical);
        // Only the target rectangle is scaled; the source rectangle stays in the strip's own
        // pixels.
        g.drawImage (mOverlay, s (mOverlayX), s (mOverlayY), s (mOverlayFrameWidth), s (mOverlayFrameHeight),
                     origin.x, origin.y, mOverlayFrameWidth, mOverlayFrameHeight, false);
    }

    if (mFilmstrip.isValid())
    {
        const auto origin = FilmstripGeometry::frameOrigin (getKnobFrame(), mFrameWidth, mFrameHeight,
                                                            ! mFilmstripVertical);
        g.drawImage (mFilmstrip, s (mFilmstripX), s (mFilmstripY), s (mFrameWidth), s (mFrameHeight),
                     origin.x, origin.y, mFrameWidth, mFrameHeight, false);
    }
}
