/*
 * Checks buttons that step through pictures, a drawable toggle, and animations cut from film
 * strips. Clicks are posted as messages, so the tests deliver them before reading a value;
 * otherwise they would still see the old state. The strip tests cover how a picture is divided
 * into frames, how progress picks a frame, and that a scale is needed before anything is drawn.
 */
#include "ui/CorvaneAnimButton.h"
#include "ui/CorvaneAnimImage.h"
#include "ui/CorvaneDrawableButton.h"
#include "ui/CorvaneImagesButton.h"
#include "support/MouseDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    struct ClickCounter : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++clicks; }
        int clicks = 0;
    };

    std::vector<int> clickThrough (CorvaneImagesButton& button, int clicks)
    {
        std::vector<int> states;

        for (int i = 0; i < clicks; ++i)
        {
            button.triggerClick(); // heard in a message of its own
            MouseDriver::deliverPosted();
            states.push_back ((int) button.getValue());
        }

        return states;
    }
}

// A click moves to the next state in the cycle list, and an empty list allows all states. With 4
// states and { 0, 2 }, a click at 0 skips 1 and lands on 2, the next skips 3 and wraps to 0.
// Starting at 1, off the list, still leads to 2.
TEST (CorvaneImagesButton, ClicksStepThroughTheAllowedStates)
{
    struct Case { int numStates; juce::Array<int> cycle; int start; std::vector<int> expected; };
    const Case cases[] = {
        { 3, {}, 0, { 1, 2, 0 } },
        { 4, { 0, 2 }, 0, { 2, 0, 2 } },
        { 4, { 0, 2 }, 1, { 2 } },
        { 4, { 0, 2 }, 3, { 0 } },
        { 3, {}, 7, { 0 } },
        { 3, { 1 }, 7, { 0 } },      // far past the end: back to 0 even off the cycle list
    };

    for (const auto& c : cases)
    {
        CorvaneImagesButton button ("States");
        button.setNumStates (c.numStates);
        button.setCycleStates (c.cycle);
        button.setValue (c.start, juce::dontSendNotification);

        EXPECT_EQ (clickThrough (button, (int) c.expected.size()), c.expected) << "from " << c.start;
    }
}

TEST (CorvaneImagesButton, ACycleListWithNoReachableStateStopsInsteadOfLoopingForever)
{
    CorvaneImagesButton button ("States");
    button.setNumStates (3);
    button.setCycleStates ({ 5 });
    button.setValue (0, juce::dontSendNotification);

    const auto states = clickThrough (button, 2);

    // Which state it settles on is left open; it only has to be one of the three.
    for (const int state : states)
        EXPECT_TRUE (state >= 0 && state < 3) << state;
}

TEST (CorvaneImagesButton, SetValueWithNotificationClicksOnceFromTheNewState)
{
    CorvaneImagesButton button ("States");
    ClickCounter counter;
    button.addListener (&counter);

    // The notification is a real click, so the button first takes 1 and then steps on to 2, and
    // the listener hears one click, not two.
    button.setValue (1, juce::sendNotificationAsync);
    MouseDriver::deliverPosted();

    EXPECT_EQ (button.getValue(), 2.0);
    EXPECT_EQ (counter.clicks, 1);
    button.removeListener (&counter);
}

TEST (CorvaneImagesButton, ShowsTheCurrentStatesPicturesAndNothingOutsideThem)
{
    juce::Image normal (juce::Image::ARGB, 40, 20, true), over (juce::Image::ARGB, 40, 20, true);
    CorvaneImagesButton button ("States");
    button.setStateImages (1, normal, over, {});

    button.setValue (1, juce::dontSendNotification);
    // Image equality means the same shared pixel data, not the same look, so the blank normal and
    // over pictures still count as different.
    EXPECT_EQ (button.getCurrentImage(), normal);

    button.setValue (7, juce::dontSendNotification);
    EXPECT_FALSE (button.getCurrentImage().isValid());
}

TEST (CorvaneDrawableButton, AnyNonZeroValueTurnsItOn)
{
    CorvaneDrawableButton button ("Toggle");

    for (const auto& [value, on] : { std::pair { 0.5, true }, std::pair { 0.0, false }, std::pair { -1.0, true } })
    {
        button.setValue (value, juce::dontSendNotification);
        EXPECT_EQ (button.getToggleState(), on) << value;
        // The value is reduced to on or off: 0.5 and -1.0 both read back as 1.0.
        EXPECT_EQ (button.getValue(), on ? 1.0 : 0.0);
    }
}

TEST (Filmstrips, FramesFollowTheStripsShape)
{
    struct Case { int width, height, frames; bool horizontal; int numFrames, frameWidth, frameHeight; };
    // A frame count of -1 derives square frames from the strip: 640 / 64 = 10. A given count
    // divides the long side instead, as in 1550 / 31 = 50.
    const Case cases[] = {
        { 640, 64, -1, true, 10, 64, 64 },
        { 50, 1550, 31, false, 31, 50, 50 },
        { 300, 40, 3, true, 3, 100, 40 },
        { 50, 100, 0, false, 0, 0, 0 },     // no frames rather than a division by zero
    };

    for (const auto& c : cases)
    {
        CorvaneAnimImage animation ("Wait", c.horizontal);
        animation.setImage (juce::Image (juce::Image::ARGB, c.width, c.height, true), c.frames);
        EXPECT_EQ (animation.getNumFrames(), c.numFrames);
        EXPECT_EQ (animation.getFrameWidth(), c.frameWidth);
        EXPECT_EQ (animation.getFrameHeight(), c.frameHeight);
    }

    CorvaneAnimImage empty ("Wait", true);
    // An empty image has no height to derive frames from, so the count has to be 0.
    empty.setImage ({}, -1);
    EXPECT_EQ (empty.getNumFrames(), 0);
}

TEST (CorvaneAnimButton, FrameFollowsTheProgressAndStopsAtTheEnd)
{
    struct Case { double progress; int frame; bool running; };
    const Case cases[] = { { 0.5, 15, true }, { 0.99, 30, true }, { 1.0, 30, false } };

    for (const auto& c : cases)
    {
        // The button keeps a pointer to this value, so it is declared first and outlives the
        // button.
        double progress = c.progress;
        CorvaneAnimButton button ("Progress", &progress, false);
        button.setImage (juce::Image (juce::Image::ARGB, 50, 31 * 50, true), 31);
        // The timer must be running for the stop at 1.0 to show; one second is long enough for the
        // tick below to be the one made by hand. At 0.99 the last frame is already shown, but the
        // timer goes on.
        button.startTimer (1000);
        button.timerCallback();

        EXPECT_EQ (button.getFrame(), c.frame) << c.progress;
        EXPECT_EQ (button.isTimerRunning(), c.running) << c.progress;
    }
}

TEST (CorvaneAnimButton, DrawsNothingUntilItsScaleIsSet)
{
    double progress = 0.0;
    CorvaneAnimButton button ("Progress", &progress, true);
    juce::Image strip (juce::Image::ARGB, 40, 20, true);
    strip.clear (strip.getBounds(), juce::Colours::red);
    button.setImage (strip, 2);
    button.setBounds (0, 0, 20, 20);

    // Takes a new snapshot at each call. The strip is red throughout, so the result does not
    // depend on the frame, only on whether the button draws.
    auto pixelAt = [&button]
    {
        return button.createComponentSnapshot (button.getLocalBounds()).getPixelAt (5, 5);
    };

    EXPECT_EQ (pixelAt().getAlpha(), 0);
    button.setScale (1.0f);
    EXPECT_EQ (pixelAt(), juce::Colours::red);
}
