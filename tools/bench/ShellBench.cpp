// Prints how long the shell takes from a unit report to the setup screen
// showing the value (refresh tick plus drawing), and to switch views.
//     corvane-shell-bench [rounds]

#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "device/ParameterMirror.h"
#include "screens/SetupComponent.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/UiResources.h"

#include <algorithm>
#include <iostream>
#include <vector>

namespace
{
    struct Figures
    {
        // In milliseconds, in the order measured. print needs at least one sample, which the
        // minimum of 4 rounds in main ensures.
        std::vector<double> samples;

        void print (const char* what, double limitMs) const
        {
            // A copy is sorted, so print can be const and the samples keep their order.
            auto sorted = samples;
            std::sort (sorted.begin(), sorted.end());
            double sum = 0.0;

            for (auto s : sorted)
                sum += s;

            // For an even number of samples the median is the upper of the two middle ones: index
            // 50 of 100.
            std::cout << what << ": mean " << sum / (double) sorted.size() << " ms, median "
                      << sorted[sorted.size() / 2] << " ms, worst " << sorted.back() << " ms (target under "
                      << limitMs << " ms, " << sorted.size() << " rounds)\n";
        }
    };

    double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

    /** A unit report written into the mirror, then the message loop runs until
        the screen's list shows it; the screen is then drawn once. */
    Figures measureReportToScreen (int rounds, Figures& drawing)
    {
        Figures figures;
        auto setup = std::make_unique<SetupComponent>();
        auto* list = setup->getComboBox (SetupItems::Row::midiChannel);

        // The fixed seed gives the same series of waits in every run, so that runs can be
        // compared.
        juce::Random random (1);

        for (int i = 0; i < rounds; ++i)
        {
            // The report lands anywhere within the screen's refresh period.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1 + random.nextInt (SetupComponent::refreshPeriodMs));
            // The value goes round 0 to 15, so from the second round on it differs from the one
            // before and the list cannot be showing it already.
            const auto value = i % 16;
            const auto start = nowMs();
            setParameterFromDevice (81, value);

            // The list's ids are one above the values, since JUCE uses id 0 for no selection:
            // value 0 is shown as id 1.
            while (list->getSelectedId() != value + 1)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

            const auto shown = nowMs();
            // The snapshot draws into an image on this thread, so the drawing is complete when the
            // call returns and needs no window.
            setup->createComponentSnapshot (setup->getLocalBounds());
            drawing.samples.push_back (nowMs() - shown);
            // Counted from the report, so it includes the drawing: 30 ms until shown and 4 ms to
            // draw give samples of 34 here and 4 in drawing.
            figures.samples.push_back (nowMs() - start);
        }

        return figures;
    }

    Figures measureViewSwitch (int rounds)
    {
        Figures figures;
        MainComponent main (nullptr);
        // With the timer stopped and no message loop run in this function, a sample holds just the
        // change of view and one drawing.
        main.stopTimer();
        const int views[] = { MainComponent::setupView, MainComponent::editorView, MainComponent::idleView,
                              MainComponent::memoryManagerView };

        for (int i = 0; i < rounds; ++i)
        {
            const auto start = nowMs();
            main.setView (views[i % 4]);
            main.createComponentSnapshot (main.getLocalBounds());
            figures.samples.push_back (nowMs() - start);
        }

        return figures;
    }
}

int main (int argc, char** argv)
{
    // At least 4 rounds, so that each view is measured once. An argument that is not a number
    // reads as 0 and becomes 4.
    const int rounds = argc > 1 ? juce::jmax (4, juce::String (argv[1]).getIntValue()) : 100;

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("corvane-shell-bench-" + juce::String (juce::Time::currentTimeMillis()));
    folder.createDirectory();
    ::setenv ("CORVANE_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);

    {
        juce::ScopedJuceInitialiser_GUI juce;
        createMainTraitement();
        auto& c = *MainTraitement::getInstance();
        c.mProductType = 1;
        c.mGuiSize = 1.0f;

        Figures drawing;
        // This call also fills drawing, so it has to come before the line that prints it.
        measureReportToScreen (rounds, drawing).print ("unit report to setup screen", 60.0);
        drawing.print ("  of which drawing the screen", 10.0);
        measureViewSwitch (rounds).print ("view switch", 100.0);

        // The default is cleared before the look and feel is deleted below, and all of it happens
        // while JUCE is still initialised, which ends with this block.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        deleteMainTraitement();
        UiResources::releaseTypefaces();
        CorvaneLookAndFeel::deleteInstance();
    }

    folder.deleteRecursively();
    return 0;
}
