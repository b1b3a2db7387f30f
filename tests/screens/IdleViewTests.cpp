/*
 * Checks a screen of fixed size with one centred label filling it: its size and font height must
 * not follow uiScale, and setting its text must not notify the label's listeners. The label is
 * reached as the screen's first child, so its place among the children matters to both tests.
 */
#include <gtest/gtest.h>

#include "screens/IdleComponent.h"
#include "ui/CorvaneLookAndFeel.h"

TEST (IdleView, FixedSizeAndLookWhateverTheScale)
{
    for (float scale : { 0.5f, 0.75f, 1.0f })
    {
        // uiScale belongs to a shared instance and outlives the test; the loop ends on 1.0, which
        // is what it leaves behind.
        CorvaneLookAndFeel::getInstance().uiScale = scale;
        IdleComponent idle ({});
        EXPECT_EQ (idle.getWidth(), 750);
        EXPECT_EQ (idle.getHeight(), 423);
        EXPECT_EQ (idle.getInfoText(), "Initializing ...");

        auto* label = dynamic_cast<juce::Label*> (idle.getChildComponent (0));
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getName(), "Info label");
        EXPECT_EQ (label->getFont().getHeight(), 27.0f);
        EXPECT_EQ (label->getBounds(), idle.getLocalBounds());
        EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
    }
}

TEST (IdleView, StatusTextChangesWithoutNotification)
{
    struct Counter : juce::Label::Listener
    {
        void labelTextChanged (juce::Label*) override { ++count; }
        int count = 0;
    } counter;

    IdleComponent idle ({});
    auto* label = dynamic_cast<juce::Label*> (idle.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    label->addListener (&counter);

    idle.setInfoText ("Incompatible firmware version.\nPlease update your Corvane.");
    idle.setInfoText ("Incompatible firmware version.\nPlease update your Corvane.");
    EXPECT_EQ (idle.getInfoText(), "Incompatible firmware version.\nPlease update your Corvane.");
    EXPECT_EQ (counter.count, 0);
    label->removeListener (&counter);
}
