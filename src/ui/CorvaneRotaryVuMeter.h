#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A needle meter drawn from a filmstrip of needle positions stacked vertically,
    with a clip indicator. The owner calls setLevel at every poll; the held
    frame falls back step by step and the needle moves towards it. */
class CorvaneRotaryVuMeter : public juce::Component
{
public:
    explicit CorvaneRotaryVuMeter (const juce::String& componentName);
    ~CorvaneRotaryVuMeter() override;

    /** Level range mapped onto the frames, frames fallen per call, calls per needle move. */
    void setRange (float minLevel, float maxLevel, int fallStep, int smoothing);
    void setNeedleImage (const juce::Image& image, int numFrames);
    void setClipLedImage (const juce::Image& image);

    /** The clip state the next level call applies to the indicator. */
    void setClipShown (bool shouldBeShown) noexcept { mClipShown = shouldBeShown; }

    /** One poll: moves the held frame and the needle. */
    void setLevel (float level);

    int getFrame() const noexcept { return mFrame; }
    int getHeldFrame() const noexcept { return mHeldFrame; }
    int getNumFrames() const noexcept { return mNumFrames; }
    const juce::ImageComponent& getClipLed() const noexcept { return mClipLed; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    int mFrameWidth = 0;
    int mFrameHeight = 0;
    int mNumFrames = 0;
    juce::Image mFilmstrip;
    juce::ImageComponent mClipLed { "clip LED Image comp" };
    float mMinLevel = 0.0f;
    float mMaxLevel = 0.0f;
    int mFallStep = 1;
    int mSmoothing = 1;
    int mFrame = 0;
    int mCallCount = 0;
    int mHeldFrame = 0;
    int mFrameStep = 0;
    bool mClipShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneRotaryVuMeter)
};
