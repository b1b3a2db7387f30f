/*
 * Tests the info bubble's size, painting and expiry, and a text label that must not let its text
 * be selected. None of it needs a window: painting goes into an image, and timer and mouse
 * handlers are called directly. Only the check that a bubble stays waits for real timer ticks.
 */
#include "ui/CorvaneInfoBubbleComp.h"
#include "ui/CorvaneTextLabel.h"
#include "support/MouseDriver.h"

#include <gtest/gtest.h>

TEST (CorvaneInfoBubbleComp, ContentLeavesRoomForThePictureAndAMinimumHeight)
{
    struct Case { float width, height; juce::Point<int> expected; };

    // The picture's column adds 170 to the width, and the height gains 14 but never falls below
    // 180. Fractions are cut off: 10.5 + 170 and 166.9 + 14 both give 180.
    for (const auto& c : { Case { 200.0f, 40.0f, { 370, 180 } }, Case { 256.0f, 190.0f, { 426, 204 } },
                           Case { 10.5f, 166.9f, { 180, 180 } } })
        EXPECT_EQ (CorvaneInfoBubbleComp::contentSizeFor (c.width, c.height), c.expected) << c.width;
}

TEST (CorvaneInfoBubbleComp, DrawsThePictureBesideTheText)
{
    CorvaneInfoBubbleComp bubble (500);
    juce::Image picture (juce::Image::RGB, 10, 10, true);
    picture.clear (picture.getBounds(), juce::Colours::red);
    bubble.setImage (picture);

    juce::Image canvas (juce::Image::ARGB, 400, 180, true);
    {
        // The inner block ends the Graphics object before pixels are read, so that all drawing has
        // reached the image.
        juce::Graphics g (canvas);
        bubble.paintContent (g, 400, 180);
    }

    EXPECT_EQ (canvas.getPixelAt (12, 9), juce::Colours::red);
    EXPECT_EQ (canvas.getPixelAt (158, 171), juce::Colours::red);    // 150 x 166 from (10, 7)
    EXPECT_EQ (canvas.getPixelAt (161, 90).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (12, 174).getAlpha(), 0);
}

TEST (CorvaneInfoBubbleComp, ExpiresOnlyWithATime)
{
    juce::Component anchor;
    anchor.setBounds (10, 10, 20, 20);
    juce::Component parent;
    parent.setBounds (0, 0, 800, 400);
    parent.addAndMakeVisible (anchor);

    CorvaneInfoBubbleComp bubble (0);
    parent.addChildComponent (bubble);
    juce::AttributedString text;
    text.append ("Text");

    // A time of 0 means no expiry: the bubble must still be there after three polls.
    bubble.showAt (&anchor, text, 0, false, false);
    ASSERT_TRUE (MouseDriver::letTicksPass (CorvaneInfoBubbleComp::pollIntervalMs, 3));
    EXPECT_TRUE (bubble.isVisible());

    bubble.showAt (&anchor, text, 1, false, false);
    // The time of 1 has surely passed after this sleep, and calling the timer by hand checks
    // expiry without waiting for a tick.
    juce::Thread::sleep (5);
    bubble.timerCallback();
    EXPECT_FALSE (bubble.isVisible());
}

TEST (CorvaneTextLabel, DraggingOverTheTextSelectsNothing)
{
    CorvaneTextLabel label ("Description");
    label.setBounds (0, 0, 200, 100);
    label.setText ("A description long enough to select a few words of it");

    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> from (2.0f, 5.0f), to (150.0f, 5.0f);
    label.mouseDown (juce::MouseEvent (source, from, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                       &label, &label, now, from, now, 1, false));
    // The same press carried on to x = 150 would select text in an ordinary TextEditor.
    label.mouseDrag (juce::MouseEvent (source, to, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                       &label, &label, now, from, now, 1, true));

    EXPECT_TRUE (label.getHighlightedRegion().isEmpty());
    EXPECT_TRUE (label.isReadOnly());
}
