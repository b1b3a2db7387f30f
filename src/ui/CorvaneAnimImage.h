#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A filmstrip played in a loop (the screens' wait icon), one frame per timer
    tick, for as long as its owner keeps the timer running. */
class CorvaneAnimImage : public juce::Component,
                         private juce::Timer
{
public:
    CorvaneAnimImage (const juce::String& name, bool horizontal);
    ~CorvaneAnimImage() override;

    /** The filmstrip and its frame count; -1 for square frames. */
    void setImage (const juce::Image& image, int numFrames);

    int getNumFrames() const noexcept { return mNumFrames; }
    int getFrameWidth() const noexcept { return mFrameWidth; }
    int getFrameHeight() const noexcept { return mFrameHeight; }
    int getFrame() const noexcept { return mFrame; }

    using juce::Timer::startTimer;
    using juce::Timer::stopTimer;
    using juce::Timer::isTimerRunning;

    void paint (juce::Graphics&) override;

    /** Moves to the next frame, back to the first after the last. */
    void timerCallback() override;

private:
    int mNumFrames = 0;
    juce::Image mImage;
    bool mHorizontal = false;
    int mFrameWidth = 0;
    int mFrameHeight = 0;
    int mFrame = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneAnimImage)
};
