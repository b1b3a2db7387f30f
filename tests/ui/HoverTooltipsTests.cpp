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

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::darkgrey);
            painted.add (g.getClipBounds());
        }

        juce::TextButton button { "LOAD" };
        juce::RectangleList<int> painted;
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

TEST_F (HoverTooltipsTest, TheAreaATipCoveredIsPaintedAgainWhenItGoes)
{
    // The window is moved to the screen's far corner, where the tip, kept on the screen,
    // opens over it.
    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);

    // An ordinary window, as the program's main window is, rather than a temporary one.
    window.removeFromDesktop();
    window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setTopLeftPosition (screen.getRight() - window.getWidth(), screen.getBottom() - window.getHeight());
    window.button.setTopLeftPosition (window.getWidth() - 140, window.getHeight() - 60);
    window.toFront (true);
    MouseDriver::deliverDisplayEvents();
    ASSERT_TRUE (MouseDriver::waitFor ([] { return juce::Process::isForegroundProcess(); }));

    // The window now lies under the display's own pointer, whose crossing reaches the window
    // late and would take the pointer off the button again: the display's pointer goes to the
    // button first, and the events it brings are let through.
    const auto overButton = MouseDriver::on (window.button, { 30, 20 });
    MouseDriver::movePointer (overButton);
    mouse.moveTo (overButton);
    tooltips.update();

    juce::Rectangle<int> tipOnScreen;
    const auto end = juce::Time::getMillisecondCounter() + 3000;

    while (tipOnScreen.isEmpty() && juce::Time::getMillisecondCounter() < end)
    {
        tickFor (20);

        if (auto* tip = shownTip())
            tipOnScreen = tip->getScreenBounds();
    }

    const auto covered = window.getLocalArea (nullptr, tipOnScreen).getIntersection (window.getLocalBounds());
    ASSERT_FALSE (covered.isEmpty()) << "the tip did not open over the window: " << tipOnScreen.toString() << " window " << window.getScreenBounds().toString() << " fg " << juce::Process::isForegroundProcess() << " under " << (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse() != nullptr);

    // What the opening left to paint is painted now, before the count starts.
    MouseDriver::deliverPosted();
    window.getPeer()->performAnyPendingRepaintsNow();
    window.painted.clear();
    MouseDriver::movePointer (outside());
    mouse.moveTo (outside());

    EXPECT_TRUE (MouseDriver::waitFor ([&]
    {
        tooltips.update();
        return shownTip() == nullptr && window.painted.intersects (covered);
    }, 3000)) << "the area under the tip was never painted again";
}
