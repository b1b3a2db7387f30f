/*
 * Draws a rotary knob as a stack of pictures selected by the slider's value and a separately
 * reported signal level. setFilmstrip ties the value to frame numbers, and the overlay frame is
 * derived from that same value. setLevel only records which level strip applies, and paint
 * combines it with the overlay frame.
 */
#include "ui/PowerAmpSlider.h"

#include "ui/UiScale.h"

PowerAmpSlider::PowerAmpSlider (const juce::String& name)
    : juce::Slider (name)
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

PowerAmpSlider::~PowerAmpSlider() = default;

void PowerAmpSlider::setBackgroundImage (const juce::Image& image, int x, int y)
{
    mBackground = image;
    mBackgroundX = x;
    mBackgroundY = y;
}

void PowerAmpSlider::setActiveImage (const juce::Image& image, int x, int y)
{
    mActiveImage = image;
    mActiveX = x;
    mActiveY = y;
}

void PowerAmpSlider::setFilmstrip (const juce::Image& image, int frames, int x, int y)
{
    mFilmstrip = image;
    mNumFrames = frames;
    mFrameWidth = image.getWidth();
    // Frames are assumed equally tall: 400 pixels in 10 frames gives 40 each.
    mFrameHeight = frames > 0 ? image.getHeight() / frames : 0;
    mFilmstripX = x;
    mFilmstripY = y;
    // Whole steps make the slider's value the frame index itself.
    setRange (0.0, (double) (frames - 1), 1.0);
}

void PowerAmpSlider::setOverlayFilmstrip (const juce::Image& image, int frames, int x, int y)
{
    mOverlay = image;
    mOverlayFrames = frames;
    mOverlayFrameWidth = image.getWidth();
    mOverlayFrameHeight = frames > 0 ? image.getHeight() / frames : 0;
    mOverlayX = x;
    mOverlayY = y;
}

void PowerAmpSlider::setLevelImages (int count, const juce::Image* images, int frames, int x, int y)
{
    // A null pointer counts as no images, whatever count says, so the assign below copies nothing.
    mNumLevelImages = images != nullptr ? juce::jmax (0, count) : 0;
    mLevelImages.assign (images, images + mNumLevelImages);
    mLevelFrames = frames;
    mLevelX = x;
    mLevelY = y;
    mLevelFrameWidth = 0;
    mLevelFrameHeight = 0;

    if (mNumLevelImages > 0)
    {
        mLevelFrameWidth = mLevelImages.front().getWidth();
        mLevelFrameHeight = frames > 0 ? mLevelImages.front().getHeight() / frames : 0;
    }
}

void PowerAmpSlider::setLevel (float level)
{
    // At value 0 no level strip is drawn, so the index is simply cleared.
    if (! (getValue() > 0.0))
    {
        mLevelIndex = -1;
        return;
    }

    // Exactly 0 selects no strip, while any small positive level selects the first. With 5 images,
    // 0.1 gives 0, 0.5 gives 2 and 1.0 gives 4.
    const int index = level == 0.0f ? -1 : juce::roundToInt (level * (float) (mNumLevelImages - 1));

    if (index != mLevelIndex)
    {
        mLevelIndex = index;
        repaint();
    }
}

int PowerAmpSlider::getKnobFrame() const
{
    return juce::roundToInt (getValue());
}

int PowerAmpSlider::getOverlayFrame() const
{
    // No knob filmstrip is set yet, and the division below needs its frame count.
    if (mNumFrames <= 0)
        return 0;

    // Scales the knob's position to the overlay's frame count: value 10 of 20 knob frames with 10
    // overlay frames gives 5.
    return juce::roundToInt (getValue() * (double) mOverlayFrames / (double) mNumFrames);
}

void PowerAmpSlider::paint (juce::Graphics& g)
{
    const float scale = getConfiguredGuiScale();
    auto s = [scale] (int v) { return scaleCoordinate (v, scale); };

    auto drawWhole = [&] (const juce::Image& image, int x, int y)
    {
        if (image.isValid())
            g.drawImage (image, s (x), s (y), s (image.getWidth()), s (image.getHeight()),
                         0, 0, image.getWidth(), image.getHeight(), false);
    };

    auto drawFrame = [&] (const juce::Image& image, int frame, int x, int y, int w, int h)
    {
        if (image.isValid())
            g.drawImage (image, s (x), s (y), s (w), s (h), 0, frame * h, w, h, false);
    };

    // Order matters from here on, as each picture covers those drawn before it.
    drawWhole (mBackground, mBackgroundX, mBackgroundY);
    drawFrame (mFilmstrip, getKnobFrame(), mFilmstripX, mFilmstripY, mFrameWidth, mFrameHeight);

    if (getValue() > 0.0)
        drawWhole (mActiveImage, mActiveX, mActiveY);

    const int overlayFrame = getOverlayFrame();

    // Level strips have no picture for overlay frame 0, so overlay frame 1 uses their frame 0. The
    // index is checked here because setLevel does not limit it.
    if (overlayFrame > 0 && mLevelIndex >= 0 && mLevelIndex < mNumLevelImages)
        drawFrame (mLevelImages[(size_t) mLevelIndex], overlayFrame - 1, mLevelX, mLevelY,
                   mLevelFrameWidth, mLevelFrameHeight);

    drawFrame (mOverlay, overlayFrame, mOverlayX, mOverlayY, mOverlayFrameWidth, mOverlayFrameHeight);
}
