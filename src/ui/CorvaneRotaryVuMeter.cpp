/*
 * Turns polled levels into a frame index and draws that frame of the filmstrip, stretched to the
 * component's bounds. Each setLevel call updates a held frame, which jumps up at once but falls in
 * fixed steps, and the drawn frame then follows the held one. Both setRange and setNeedleImage
 * feed that calculation, so they belong before the first poll.
 */
#include "ui/CorvaneRotaryVuMeter.h"

#include "ui/UiScale.h"

namespace
{
    constexpr int clipLedX = 134;
    constexpr int clipLedY = 55;
}

CorvaneRotaryVuMeter::CorvaneRotaryVuMeter (const juce::String& componentName)
    : juce::Component (componentName)
{
    addChildComponent (mClipLed);
    setBufferedToImage (true);
}

CorvaneRotaryVuMeter::~CorvaneRotaryVuMeter() = default;

void CorvaneRotaryVuMeter::setRange (float minLevel, float maxLevel, int fallStep, int smoothing)
{
    mMinLevel = minLevel;
    mMaxLevel = maxLevel;
    mFallStep = fallStep;
    mSmoothing = smoothing;
}

void CorvaneRotaryVuMeter::setNeedleImage (const juce::Image& image, int numFrames)
{
    mFilmstrip = image;
    mNumFrames = juce::jmax (0, numFrames);
    mFrameWidth = image.getWidth();
    // Without frames the height becomes 0, which paint takes as nothing to draw.
    mFrameHeight = mNumFrames > 0 ? image.getHeight() / mNumFrames : 0;
}

void CorvaneRotaryVuMeter::setClipLedImage (const juce::Image& image)
{
    mClipLed.setImage (image);
    resized();
}

void CorvaneRotaryVuMeter::setLevel (float level)
{
    int frame = 0;

    if (level >= mMaxLevel)
        frame = juce::jmax (0, mNumFrames - 1);

    // Both comparisons are strict, so equal limits never reach the division. With a range of 0 to
    // 1 and 101 frames, a level of 0.5 gives frame 50.
    if (level > mMinLevel && level < mMaxLevel)
        frame = juce::roundToInt ((level - mMinLevel) / (mMaxLevel - mMinLevel) * (float) (mNumFrames - 1));

    if (frame < mHeldFrame)
        mHeldFrame = juce::jmax (0, mHeldFrame - mFallStep);
    else
        mHeldFrame = frame;

    // A smoothing below 1 would divide by zero; it moves like 1.
    const int smoothing = juce::jmax (1, mSmoothing);

    // The step is worked out once per smoothing calls and reused in between: with smoothing 4,
    // frame 0 and held frame 20 it is 5, so four calls bring the needle to 20.
    if (++mCallCount >= smoothing)
    {
        mCallCount = 0;
        mFrameStep = (mHeldFrame - mFrame) / smoothing;
    }

    if (mFrameStep != 0)
    {
        mFrame += mFrameStep;
        repaint();
    }

    mClipLed.setVisible (mClipShown);
}

void CorvaneRotaryVuMeter::paint (juce::Graphics& g)
{
    if (! mFilmstrip.isValid() || mFrameHeight <= 0)
        return;

    g.drawImage (mFilmstrip, 0, 0, getWidth(), getHeight(),
                 0, mFrame * mFrameHeight, mFrameWidth, mFrameHeight, false);
}

void CorvaneRotaryVuMeter::resized()
{
    const float scale = getConfiguredGuiScale();
    const auto image = mClipLed.getImage();

    mClipLed.setBounds (juce::roundToInt ((float) clipLedX * scale),
                        juce::roundToInt ((float) clipLedY * scale),
                        juce::roundToInt ((float) image.getWidth() * scale),
                        juce::roundToInt ((float) image.getHeight() * scale));
}
