#include <gtest/gtest.h>

#include "support/MouseDriver.h"
#include "ui/HoverTooltips.h"

namespace
{
    struct TipWindow : juce::Component
    {
        TipWindow()
        {
            button.setTooltip ("Loads the preset");
            button.setBounds (20, 20, 120, 40);
            addAndMakeVisible (button);
            setSize (300, 200);
        }

        juce::TextButton button { "LOAD" };
    };

    juce::TooltipWindow* shownTip()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* tip = dynamic_cast<juce::TooltipWindow*> (desktop.getComponent (i)))
                if (tip->isVisible())
                    return tip;

        return nullptr;
    }

    constexpr int tipDelayMs = 50;
    constexpr int keepMs = 150;

    struct HoverTooltipsTest : ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_TRUE (MouseDriver::show (window));

            // Tips show only for the application in front.
            window.toFront (true);
            ASSERT_TRUE (MouseDriver::waitFor ([] { return juce::Process::isForegroundProcess(); }));
        }

        juce::Point<int> outside() const
        {
            return juce::Desktop::getInstance().getDisplays().getTotalBounds (true).getBottomRight() - juce::Point<int> (2, 2);
        }

        /** Lets the owner's timer tick while messages run, as the shell's does. */
        void tickFor (int milliseconds)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

            while (juce::Time::getMillisecondCounter() < end)
            {
                tooltips.update();
                MouseDriver::pump (10);
            }
        }

        TipWindow window;
        MouseDriver mouse { window };
        HoverTooltips tooltips { tipDelayMs, keepMs };
    };
}

TEST_F (HoverTooltipsTest, NoTooltipWindowWhileThePointerIsElsewhere)
{
    tickFor (100);
    EXPECT_FALSE (tooltips.isActive());
}

TEST_F (HoverTooltipsTest, PointerOverTheProgramShowsTheTipAndLeavingLetsTheWindowGo)
{
    mouse.moveTo (MouseDriver::on (window.button, { 30, 20 }));
    tooltips.update();
    ASSERT_TRUE (tooltips.isActive());

    const auto end = juce::Time::getMillisecondCounter() + 3000;

    while (shownTip() == nullptr && juce::Time::getMillisecondCounter() < end)
        tickFor (20);

    ASSERT_NE (shownTip(), nullptr) << "the tip never showed over the button";

    // Leaving hides the tip at once; the window stays a moment, then goes.
    mouse.moveTo (outside());
    tickFor (keepMs / 3);
    EXPECT_TRUE (tooltips.isActive());

    const auto goneBy = juce::Time::getMillisecondCounter() + 3000;

    while (tooltips.isActive() && juce::Time::getMillisecondCounter() < goneBy)
        tickFor (20);

    EXPECT_FALSE (tooltips.isActive());
    EXPECT_EQ (shownTip(), nullptr);

    // Coming back brings it again.
    mouse.moveTo (MouseDriver::on (window.button, { 40, 20 }));
    tooltips.update();
    EXPECT_TRUE (tooltips.isActive());
}
