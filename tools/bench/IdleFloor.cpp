// The toolkit's own idle cost: a window like the program's (native title bar, a
// menu-less empty view of the idle view's size) and nothing of the program's.
// startup-bench.sh measures it in the same run as the program, so the program's
// idle figure reads against what an empty window of this toolkit costs here.

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    class FloorWindow final : public juce::DocumentWindow
    {
    public:
        FloorWindow()
            : juce::DocumentWindow ("corvane idle floor", juce::Colours::lightgrey, juce::DocumentWindow::allButtons, true)
        {
            auto* view = new juce::Component();
            view->setSize (viewWidth, viewHeight);
            setContentOwned (view, true);
            setTopLeftPosition (10, 30);
            setUsingNativeTitleBar (true);
            setVisible (true);
        }

        void closeButtonPressed() override { juce::JUCEApplication::quit(); }

    private:
        static constexpr int viewWidth = 750;
        static constexpr int viewHeight = 423;
    };

    class FloorApplication final : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override    { return "corvane-idle-floor"; }
        const juce::String getApplicationVersion() override { return "1"; }
        void initialise (const juce::String&) override      { window = std::make_unique<FloorWindow>(); }
        void shutdown() override                            { window = nullptr; }

    private:
        std::unique_ptr<FloorWindow> window;
    };
}

START_JUCE_APPLICATION (FloorApplication)
