// The program's window paints again what another of its windows uncovered (a menu, a
// combo box's list, a dialog), with no pointer moving over it afterwards.
#include "support/RealWindowFixture.h"

#include "device/FileNames.h"

namespace
{
    /** Lies over the whole main window and notes every area the window paints. */
    class PaintRecorder : public juce::Component
    {
    public:
        PaintRecorder()
        {
            setInterceptsMouseClicks (false, false);
            setOpaque (false);
        }

        void paint (juce::Graphics& g) override
        {
            const juce::ScopedLock sl (lock);
            painted.add (g.getClipBounds());
        }

        bool paintedOver (juce::Rectangle<int> area) const
        {
            const juce::ScopedLock sl (lock);
            return painted.containsRectangle (area.getIntersection (getLocalBounds()));
        }

        void forget()
        {
            const juce::ScopedLock sl (lock);
            painted.clear();
        }

    private:
        juce::CriticalSection lock;
        juce::RectangleList<int> painted;
    };

    class UncoveredArea : public RealWindowFixture
    {
    protected:
        void SetUp() override
        {
            RealWindowFixture::SetUp();
            writeProgramFile (FileNames::deviceConfigFileName, "<Duzude Version=\"2\"><UpdateAlert value=\"0\"/></Duzude>");
        }

        void TearDown() override
        {
            if (recorder.getParentComponent() != nullptr)
                recorder.getParentComponent()->removeChildComponent (&recorder);

            RealWindowFixture::TearDown();
        }

        void watchMainWindow()
        {
            window().juce::Component::addAndMakeVisible (recorder);
            recorder.setBounds (window().getLocalBounds());
            recorder.toFront (false);
            MouseDriver::pump (200);
        }

        /** The main window's area, in its own coordinates, that a window on screen covers. */
        juce::Rectangle<int> coveredBy (juce::Component& other)
        {
            return window().getLocalArea (nullptr, other.getScreenBounds()).getIntersection (window().getLocalBounds());
        }

        PaintRecorder recorder;
    };
}

TEST_F (UncoveredArea, EveryClosedMenuIsPaintedOverWithNoPointerMoving)
{
    // The idle view paints nothing on its own, so no other event hands the queue on.
    startProgram();
    ASSERT_TRUE (waitFor ([this] { return idleText().isNotEmpty(); }));
    watchMainWindow();

    // Each close has about even odds of being read while nothing else wakes the loop.
    for (auto* menu : { "View", "File", "Help", "View", "File", "Help" })
    {
        ASSERT_FALSE (openMenu (menu).isEmpty()) << menu;
        juce::Rectangle<int> covered;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != &window() && c->isShowing())
                covered = covered.getUnion (coveredBy (*c));

        ASSERT_FALSE (covered.isEmpty()) << menu;
        MouseDriver::pump (200);
        recorder.forget();
        dismissMenus();

        EXPECT_TRUE (waitFor ([&] { return recorder.paintedOver (covered); }, 1500))
            << "the area the " << menu << " menu covered (" << covered.toString() << ") kept its pixels";
    }
}
