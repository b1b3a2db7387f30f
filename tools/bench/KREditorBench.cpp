// Prints the KR-404 editor's figures against the simulated unit:
//  - a 100-move drag of "EQ Gain 1" across its range: the reports the unit receives
//    against the distinct values the knob crossed (target: at most 1.0);
//  - linked to an idle unit, the process CPU with the editor shown against the same
//    process showing the idle view (target: less than 2 % of one core more).
//     corvane-kr-editor-bench [seconds per view, default 30]

#include "ProcessTicks.h"
#include "SimUnitServer.h"
#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "support/LinkSteps.h"
#include "device/ParameterMirror.h"
#include "screens/IdleComponent.h"
#include "screens/kr/KRComponent.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/UiResources.h"
#include "usb/USBThread.h"

#include <atomic>
#include <cstdio>
#include <set>
#include <unistd.h>

namespace
{
    constexpr int eqGain1 = 21;
    constexpr int dragMoves = 100;

    void runFor (int ms)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }

    /** Percent of one core the process used while the component was on screen. */
    double cpuWhileShown (juce::Component& content, int seconds)
    {
        juce::DocumentWindow window ("bench", juce::Colours::black, 0);
        window.setContentNonOwned (&content, true);
        window.setVisible (true);
        runFor (1000);   // first drawing and settling are not counted

        const long ticksPerSecond = sysconf (_SC_CLK_TCK);
        const long before = programTicks();
        runFor (seconds * 1000);
        const long used = programTicks() - before;
        window.clearContentComponent();
        return 100.0 * (double) used / (double) (ticksPerSecond * seconds);
    }
}

int main (int argc, char** argv)
{
    // As a standalone program the library installs its X error handlers, so that a
    // display without a window manager does not end the process at the first window.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    const int seconds = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : 30;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("corvane-kr-bench-" + juce::String (juce::Time::currentTimeMillis()));
    folder.createDirectory();
    ::setenv ("CORVANE_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI gui;
        SimUnitModel::Settings settings;
        settings.model = SimUnitModel::Model::kr404;
        SimUnitServer unit (settings, folder.getChildFile ("unit.sock").getFullPathName().toStdString());
        std::atomic<int> eqReports { 0 };

        unit.setReportObserver ([&] (const ReportCodec::Report& r)
        {
            if (r[1] == ReportCodec::Type::parameter && r[2] == eqGain1)
                ++eqReports;
        });

        if (! unit.start())
            return 1;

        ::setenv ("CORVANE_HID_SOCKET", unit.getSocketPath().c_str(), 1);
        auto& controller = *createMainTraitement();
        controller.mGuiSize = 1.0f;
        controller.selectUnit (unit.getSerial(), 1, "bench", unit.getSocketPath());
        controller.timerCallback (MainTraitement::watchdogTimerId);
        runLinkStepsUntilSettled (controller, 10000);

        for (int waited = 0; controller.mPresetNamesReceived.load() == 0 && waited < 10000; waited += 10)
            runFor (10);

        if (controller.mPresetNamesReceived.load() == 0)
        {
            std::fprintf (stderr, "the simulated unit did not link\n");
            return 1;
        }

        controller.start();
        runFor (500);

        {
            KRComponent editor;
            runFor (300);
            auto* knob = dynamic_cast<juce::Slider*> (editor.findControl ("EQ Gain 1"));

            // The drag: from the bottom of the range to its top in 100 moves, 10 ms apart.
            eqReports = 0;
            std::set<int> crossed;
            const double bottom = knob->getMinimum(), top = knob->getMaximum();

            for (int move = 0; move < dragMoves; ++move)
            {
                const double previous = knob->getValue();
                knob->setValue (bottom + (top - bottom) * move / (dragMoves - 1), juce::sendNotificationSync);

                if (knob->getValue() != previous)
                    crossed.insert ((int) knob->getValue());

                runFor (10);
            }

            runFor (300);
            const double ratio = crossed.empty() ? 0.0 : (double) eqReports.load() / (double) crossed.size();
            std::printf ("drag of \"EQ Gain 1\": %d reports for %zu distinct values crossed, ratio %.2f (target at most 1.0)\n",
                         eqReports.load(), crossed.size(), ratio);
            result |= ratio <= 1.0 ? 0 : 2;

            const double editorCpu = cpuWhileShown (editor, seconds);
            IdleComponent idle ("Waiting for connection...");
            idle.setSize (750, 423);
            const double idleCpu = cpuWhileShown (idle, seconds);
            std::printf ("linked, idle unit, %d s each: editor %.2f %%, idle view %.2f %% of one core, difference %.2f %% (target under 2 %%)\n",
                         seconds, editorCpu, idleCpu, editorCpu - idleCpu);
        }

        deleteMainTraitement();
        unit.stop();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        UiResources::releaseTypefaces();
        CorvaneLookAndFeel::deleteInstance();
    }

    folder.deleteRecursively();
    return result;
}
