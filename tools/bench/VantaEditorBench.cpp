// Prints the CPU share of the program with the Vanta editor shown over an idle
// simulated unit, and with the idle view in its place: the difference is what
// the editor's 50 ms tick costs.
//     corvane-vanta-editor-bench [seconds per view]

#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "support/LinkSteps.h"
#include "screens/IdleComponent.h"
#include "screens/vanta/VantaComponent.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/UiResources.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

#include "ProcessTicks.h"
#include "SimUnitServer.h"

#include <unistd.h>

#include <iostream>

namespace
{
    /** Shows the view in a window and returns the process's CPU share (percent of one core) over the period. */
    double measure (std::unique_ptr<juce::Component> view, int seconds)
    {
        juce::DocumentWindow window ("bench", juce::Colours::black, 0);
        window.setContentNonOwned (view.get(), true);
        window.setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500);

        // The simulated unit's own thread is not the program's and is not counted.
        const long ticksPerSecond = sysconf (_SC_CLK_TCK);
        const long before = programTicks();
        const double wallStart = juce::Time::getMillisecondCounterHiRes();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (seconds * 1000);
        const double cpu = (double) (programTicks() - before) / (double) ticksPerSecond;
        const double wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;

        window.clearContentComponent();
        view.reset();
        return 100.0 * cpu / wall;
    }
}

int main (int argc, char** argv)
{
    // As a standalone program the library installs its X error handlers, which a
    // display without a window manager needs.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    const int seconds = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : 30;

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("corvane-vanta-bench-" + juce::String (juce::Time::currentTimeMillis()));
    folder.createDirectory();
    ::setenv ("CORVANE_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);

    SimUnitModel::Settings settings;
    settings.model = SimUnitModel::Model::vanta;
    SimUnitServer unit (settings, folder.getChildFile ("unit.sock").getFullPathName().toStdString());

    if (! unit.start())
    {
        std::cerr << "cannot start the simulated unit\n";
        return 1;
    }

    ::setenv ("CORVANE_HID_SOCKET", unit.getSocketPath().c_str(), 1);

    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::LookAndFeel::setDefaultLookAndFeel (&CorvaneLookAndFeel::getInstance());
        auto& c = *createMainTraitement();
        c.mGuiSize = 1.0f;
        c.selectUnit (unit.getSerial(), 3, "bench", unit.getSocketPath());
        c.timerCallback (MainTraitement::watchdogTimerId);
        runLinkStepsUntilSettled (c, 10000);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);

        const double editor = measure (std::make_unique<VantaComponent>(), seconds);
        const double idle = measure (std::make_unique<IdleComponent> (juce::String()), seconds);

        std::cout << "CPU share over " << seconds << " s with an idle simulated Vanta:\n"
                  << "  editor shown:     " << editor << " % of one core\n"
                  << "  idle view:        " << idle << " % of one core\n"
                  << "  difference:       " << editor - idle << " % of one core: the editor's timer (target under 2 %;"
                  << " within the noise of the link's own threads when near 0)\n";

        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        deleteMainTraitement();
        UiResources::releaseTypefaces();
        CorvaneLookAndFeel::deleteInstance();
    }

    unit.stop();
    folder.deleteRecursively();
    return 0;
}
