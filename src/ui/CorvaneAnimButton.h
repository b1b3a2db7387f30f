#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A button drawn from one frame of a filmstrip, the frame following a
    progress value (0..1) owned by someone else. Still until its timer runs. */
class CorvaneAnimButton : public juce::Button,
                          private juce::Timer
{
public:
    /** The progress value must outlive the button. */
    CorvaneAnimButton (const juce::String& name, const double* progressSource, bool horizontal);
    ~CorvaneAnimButton() override;

    /** The UI scale; nothing is drawn until it is set. */
    void setScale (float scale);

    /** The filmstrip and its frame count; -1 for square frames. */
    void setImage (const juce::Image& image, int numFrames);

    int getNumFrames() const noexcept { return mNumFrames; }
    int getFrameWidth() const noexcept { return mFrameWidth; }
    int getFrameHeight() const noexcept { return mFrameHeight; }
    int getFrame() const noexcept { return mFrame; }

    /** The owner runs the animation with the timer. */
    using juce::Timer::startTimer;
    using juce::Timer::stopTimer;
    using juce::Timer::isTimerRunning;

    /** One animation step: the frame follows the progress; stops at 1.0. */
    void timerCallback() override;

protected:
    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

private:
    int mNumFrames = 0;
    juce::Image mImage;
    float mScale = 0.0f;
    bool mHorizontal = false;
    int mFrameWidth = 0;
    int mFrameHeight = 0;
    int mFrame = 0;
    const double* mProgressSource = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneAnimButton)
};
