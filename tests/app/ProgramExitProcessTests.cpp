// The program closed by the window manager or by SIGTERM while one of its windows is up: a
// message shown without waiting for its answer (the preset manager's "Warning" of what a pull
// dropped), a question, Log In. Its windows end before the library shuts down and nothing is
// drawn once it does: the program ends with code 0, and a debug build of the library reports no
// assertion and no leak.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "ProgramProcess.h"
#include "device/FileNames.h"
#include "screens/kr/KRPresetManager.h"
#include "screens/vanta/VantaPresetManager.h"
#include "support/DisplayHand.h"
#include "support/HomeFolder.h"
#include "support/NeededTools.h"
#include "support/RunningWindowManager.h"
#include "support/TestDataDir.h"
#include "support/TestTimeScale.h"
#include "support/WindowManagerClose.h"

#include "SimUnitServer.h"

#include <atomic>
#include <csignal>
#include <memory>
#include <optional>

namespace
{
    enum class Road
    {
        exportCutByPull,       // presets saved to the computer, the unit pulled: the "Warning"
        exportOntoAFileThere,  // presets saved where a file of that name is: the question
        logIn                  // User > Log In
    };

    enum class Close { windowManager, quitSignal };

    using Model = SimUnitModel::Model;

    struct Case
    {
        const char* what;
        Model model;
        Road road;
        const char* window;  // the window's name on the display, as a pattern
        Close close;
    };

    // The settings' scale, at which the main window's layout is fixed: the places below are in
    // the main window, its menu bar's titles and the preset manager's unit list and folder (the
    // same in both families).
    const juce::String scale ("0.75");
    const juce::Point<int> managersMenu { 170, 11 }, userMenu { 246, 11 };
    const juce::Point<int> firstUnitRow { 807, 199 }, thirteenthUnitRow { 807, 439 }, computerFolder { 275, 330 };
    constexpr int presetManagerWidth = 1166;
    static_assert (presetManagerWidth == (int) (KRPresetManager::baseWidth * 0.75 + 0.5)
                   && presetManagerWidth == (int) (VantaPresetManager::baseWidth * 0.75 + 0.5));

    // The menus' items, chosen with the keys: Edit window, Memory manager, Preset manager; Log In.
    constexpr int downsToPresetManager = 3;
    constexpr int downsToLogIn = 1;

    // The pull comes as the unit is asked for the third preset of the export: two are saved.
    constexpr int presetAskedAtThePull = 3;

    juce::String xwininfoField (const juce::String& windowId, const char* field)
    {
        for (const auto& line : juce::StringArray::fromLines (runTool ({ "xwininfo", "-id", windowId })))
            if (line.trim().startsWith (field))
                return line.fromFirstOccurrenceOf (":", false, false).trim();

        return {};
    }

    juce::StringArray at (juce::StringArray arguments, juce::Point<int> local)
    {
        arguments.add (juce::String (local.x));
        arguments.add (juce::String (local.y));
        return arguments;
    }

    bool isPresetRequest (const ReportCodec::Report& r)
    {
        return r[1] == ReportCodec::Type::command && r[2] == ReportCodec::Command::presetRequest;
    }

    /** One run of the program, with a data folder and a simulated unit of its own, driven
        through the display as a user's hand drives it. */
    class ProgramRun
    {
    public:
        /** Starts the program and waits for its main window, linked to the unit. */
        bool start (Model model)
        {
            const auto programFolder = dataDir.getProgramFolder();
            SimUnitModel::Settings settings;
            settings.model = model;
            settings.serial = "PX10001";
            unit = std::make_unique<SimUnitServer> (settings, dataDir.getFolder().getChildFile ("unit.sock").getFullPathName().toStdString());

            if (! programFolder.createDirectory()
                || ! programFolder.getChildFile (FileNames::deviceConfigFileName).replaceWithText (
                       "<Duzude Version=\"2\"><ShowWelcomeMemoryManagerWindow value=\"0\"/><ShowWelcomePresetManagerWindow value=\"0\"/>"
                       "<ShowWelcomeVendoryWindow value=\"0\"/><ShowConvertPreset value=\"0\"/><UpdateAlert value=\"0\"/>"
                       "<GUISize value=\"" + scale + "\"/></Duzude>")
                || ! unit->start())
                return false;

            // Under AddressSanitizer the program counts what it leaves unfreed at its end.
            program = std::make_unique<ProgramProcess> (errors, juce::StringArray { "HOME=" + home.getFolder().getFullPathName(),
                                                                                   "CORVANE_HID_SOCKET=" + juce::String (unit->getSocketPath()),
                                                                                   "ASAN_OPTIONS=detect_leaks=1" });

            // On a busy machine the window can be named a moment before the display shows it.
            return program->started && waitUntil (30000, [this, model]
            {
                const auto found = DisplayHand::windowsOf (program->pid, model == Model::vanta ? "^Corvane Vanta - " : "^Corvane KR-404 - ");
                mainWindow = found.isEmpty() ? juce::String() : found[0];
                return mainWindow.isNotEmpty() && xwininfoField (mainWindow, "Map State:") == "IsViewable";
            });
        }

        /** Takes the case's road to its window; true once the window is up. */
        bool openWindowOf (const Case& c)
        {
            const auto windowIsUp = [&] { return isUp (c.window); };

            if (c.road == Road::logIn)
                return chooseMenuItem (userMenu, downsToLogIn, windowIsUp);

            const auto presetManagerShows = [this] { return xwininfoField (mainWindow, "Width:").getIntValue() == presetManagerWidth; };

            if (! chooseMenuItem (managersMenu, downsToPresetManager, presetManagerShows))
                return false;

            if (c.road == Road::exportOntoAFileThere)
            {
                const auto presets = dataDir.getFolder().getChildFile (FileNames::presetsFolderName);
                presets.createDirectory();
                presets.getChildFile ("PRESET 0.cvn").replaceWithText ("there before");
            }
            else
            {
                auto asked = std::make_shared<std::atomic<int>> (0);
                unit->setReportObserver ([u = unit.get(), asked] (const ReportCodec::Report& r)
                {
                    if (isPresetRequest (r) && ++*asked == presetAskedAtThePull)
                        u->vanishAtReport (1);
                });
            }

            return exportPresets() && waitUntil (15000, windowIsUp);
        }

        /** Closes the program the case's way; its exit code once it has ended. */
        std::optional<int> close (Close how)
        {
            if (how == Close::windowManager)
                askWindowToClose ((unsigned long) mainWindow.getLargeIntValue());
            else
                program->signal (SIGTERM);

            return program->waitForExit (TestTimeScale::ms (15000));
        }

        /** What the program said: its error output and its log. */
        juce::String said() const
        {
            return errors.loadFileAsString() + "\n"
                 + dataDir.getProgramFolder().getChildFile ("RemoteKR404LogFile.txt").loadFileAsString();
        }

    private:
        bool isUp (const juce::String& windowPattern) const
        {
            return ! DisplayHand::windowsOf (program->pid, windowPattern).isEmpty();
        }

        /** A menu's item chosen with the keys, again until done says it was: a window only just
            mapped may not take the first click. */
        template <typename Done>
        bool chooseMenuItem (juce::Point<int> title, int downs, const Done& done)
        {
            for (int attempt = 0; attempt < 10 && ! done(); ++attempt)
            {
                runTool (at ({ "xdotool", "mousemove", "--window", mainWindow }, title));
                runTool ({ "xdotool", "click", "1" });

                if (! waitUntil (1500, [this] { return isUp ("^menu$"); }))
                    continue;

                for (int i = 0; i < downs; ++i)
                    runTool ({ "xdotool", "key", "Down" });

                runTool ({ "xdotool", "key", "Return" });
                waitUntil (3000, done);
            }

            return done();
        }

        /** The unit's first thirteen presets dragged onto the computer's folder, again until the
            unit is asked for the first of them. */
        bool exportPresets()
        {
            const auto asked = [this]
            {
                const auto reports = unit->receivedReports();
                return std::any_of (reports.begin(), reports.end(), isPresetRequest);
            };

            for (int attempt = 0; attempt < 5 && ! asked(); ++attempt)
            {
                runTool (at ({ "xdotool", "mousemove", "--window", mainWindow }, firstUnitRow));
                runTool ({ "xdotool", "click", "1" });
                runTool ({ "xdotool", "keydown", "shift" });
                runTool (at ({ "xdotool", "mousemove", "--window", mainWindow }, thirteenthUnitRow));
                runTool ({ "xdotool", "click", "1" });
                runTool ({ "xdotool", "keyup", "shift" });

                // Pressed on a selected row and slid over to the folder, as a hand drags.
                runTool (at ({ "xdotool", "mousemove", "--window", mainWindow }, firstUnitRow));
                runTool ({ "xdotool", "mousedown", "1" });

                for (int step = 1; step <= 8; ++step)
                    runTool (at ({ "xdotool", "mousemove", "--window", mainWindow },
                                 firstUnitRow + (computerFolder - firstUnitRow) * step / 8));

                runTool ({ "xdotool", "mouseup", "1" });
                waitUntil (3000, asked);
            }

            return asked();
        }

        TestDataDir dataDir;
        HomeFolder home { dataDir.getFolder().getChildFile ("home") };
        juce::File errors = dataDir.getFolder().getChildFile ("stderr.txt");
        std::unique_ptr<SimUnitServer> unit;
        std::unique_ptr<ProgramProcess> program;
        juce::String mainWindow;
    };
}

TEST (ProgramExitUnderWindowManager, EndsItsWindowsBeforeTheLibraryShutsDownAndLeavesNothingBehind)
{
    ASSERT_TRUE (toolsInstalled ({ "xdotool", "xwininfo" }));
    ASSERT_TRUE (windowManagerRuns());

    const Case cases[] = {
        { "a KR-404's Warning of a pull, the window manager's close", Model::kr404, Road::exportCutByPull, "^Warning$", Close::windowManager },
        { "a KR-404's Warning of a pull, SIGTERM", Model::kr404, Road::exportCutByPull, "^Warning$", Close::quitSignal },
        { "a Vanta's Warning of a pull, the window manager's close", Model::vanta, Road::exportCutByPull, "^Warning$", Close::windowManager },
        // The replace question's window carries that name.
        { "the question of a file there already, the window manager's close", Model::kr404, Road::exportOntoAFileThere, "^Update Window$", Close::windowManager },
        { "Log In, SIGTERM", Model::vanta, Road::logIn, "^Log In$", Close::quitSignal },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProgramRun run;
        ASSERT_TRUE (run.start (c.model)) << run.said();
        ASSERT_TRUE (run.openWindowOf (c)) << c.window << " is not up\n" << run.said();

        const auto status = run.close (c.close);
        ASSERT_TRUE (status.has_value()) << "still running after the close";
        EXPECT_EQ (*status, 0);

        // A debug build of the library says so in the error output or the program's log.
        const auto said = run.said();

        for (auto* text : { "JUCE Assertion", "Leaked objects", "LeakSanitizer", "AddressSanitizer" })
            EXPECT_FALSE (said.contains (text)) << said;
    }
}
