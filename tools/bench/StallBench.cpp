// Prints the longest stall of the message thread, seen by a probe that posts to it every
// millisecond from its own thread, while the program in its real window (the controller's
// own timers and USB threads, simulated units on sockets) goes through:
//   (a) a sign-in (User -> Log In) against a web stand-in that answers after 8 s,
//   (b) the backup-and-migrate check of a Vanta on 2.20, offered as it links: the window's
//       backup and check of the 100 presets, its restart into the update mode, the firmware
//       written, and the window that says it is up to date, each answered as a user would,
//   (c) the KR-404 pulled and plugged back with the editor shown,
//   (d) the Device menu opened with two units, and the other unit chosen.
// Each beside the same probe's longest delay over a quiet moment just before (the
// machine's load alone). Target: under 50 ms in each, in a Release build.
//
//     scripts/with-display.sh corvane-stall-bench [a] [b] [c] [d]
//
// Each mode runs in a process of its own (the program's state starts afresh); a mode that
// cannot finish prints "not measured" and why, never hangs.

#include "MessageLoop.h"
#include "SimUnitServer.h"
#include "StallProbe.h"
#include "WebStandIn.h"

#include "support/UserScript.h"

#include "app/BackupAndMigrateStep1Window.h"
#include "app/MainComponent.h"
#include "app/RemoteWindow.h"
#include "app/SignInWindow.h"
#include "device/AppState.h"
#include "device/FileNames.h"
#include "device/FirmwarePackages.h"
#include "device/MainTraitement.h"
#include "screens/IdleComponent.h"
#include "screens/kr/KRComponent.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/DialogRunner.h"
#include "ui/UiResources.h"
#include "web/StoreSession.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
    using Clock = StallProbe::Clock;

    constexpr int quietMs = 1500;
    // What a window newly shown does first (its pictures, the link's lists) is no quiet moment.
    constexpr int settleMs = 2000;
    constexpr double targetMs = 50.0;
    constexpr int slowReplyMs = 8000;
    // The whole update walk of mode (b) and any one mode's process: past these, it is reported unmeasured.
    constexpr int walkTimeoutMs = 180000;
    constexpr int modeTimeoutMs = 300000;
    constexpr int userMenu = 3, deviceMenu = 1;
    constexpr int logInItem = 1;

    const juce::String waitingText ("Waiting for connection...");

    using MessageLoop::pump;
    using MessageLoop::pumpUntil;
    using MessageLoop::loadAverage;

    /** What one mode measured; extra names its own times. */
    struct Result
    {
        bool ok = false;
        double stall = 0.0, quiet = 0.0;
        juce::String extra, failure;
    };

    //==============================================================================
    /** The program as it runs for a user: the controller with its timers, the main window,
        units behind sockets, and a probe on the message thread. */
    class Program
    {
    public:
        explicit Program (const juce::File& folder) : scratch (folder)
        {
            ::setenv ("CORVANE_DATA_DIR", scratch.getChildFile ("data").getFullPathName().toRawUTF8(), 1);

            // No user here: windows that would wait for one answer at once, as cancelled.
            DialogRunner::setUnscriptedHandler ([] (juce::Component&) { return 0; });
        }

        ~Program()
        {
            probe.reset();
            window.reset();
            deleteMainTraitement();
            DialogRunner::setUnscriptedHandler (nullptr);
            units.clear();
            ::unsetenv ("CORVANE_HID_SOCKET");
        }

        SimUnitServer& addUnit (SimUnitModel::Model model, const char* serial, int major, int minor)
        {
            SimUnitModel::Settings settings;
            settings.model = model;
            settings.serial = serial;
            settings.firmwareMajor = major;
            settings.firmwareMinor = minor;
            const auto path = scratch.getChildFile ("unit" + juce::String ((int) units.size()) + ".sock");
            units.push_back (std::make_unique<SimUnitServer> (settings, path.getFullPathName().toStdString()));
            units.back()->start();

            juce::StringArray paths;

            for (auto& unit : units)
                paths.add (unit->getSocketPath());

            ::setenv ("CORVANE_HID_SOCKET", paths.joinIntoString (":").toRawUTF8(), 1);
            return *units.back();
        }

        /** The store's address file, read when the controller is built. */
        void pointAt (const juce::String& baseUrl)
        {
            const auto programFolder = scratch.getChildFile ("data").getChildFile (FileNames::programFolderName);
            programFolder.createDirectory();
            programFolder.getChildFile (FileNames::localConfigFileName).replaceWithText (baseUrl);
        }

        void open()
        {
            auto* controller = createMainTraitement();
            controller->mUpdateAlert = 0;
            controller->start();
            window = std::make_unique<RemoteWindow>();
            probe = std::make_unique<StallProbe>();
        }

        MainTraitement& controller() const { return *MainTraitement::getInstance(); }
        MainComponent& main() const { return *dynamic_cast<MainComponent*> (window->getContentComponent()); }

        bool showsEditor() const { return dynamic_cast<KRComponent*> (main().getCurrentView()) != nullptr; }

        bool showsWaiting() const
        {
            auto* idle = dynamic_cast<IdleComponent*> (main().getCurrentView());
            return idle != nullptr && idle->getInfoText() == waitingText;
        }

        /** The probe's longest delay over a quiet moment. */
        double quiet()
        {
            const auto from = Clock::now();
            pump (quietMs);
            return probe->longestStall (from, Clock::now() - std::chrono::milliseconds (20));
        }

        /** Posts the user's action, runs the loop until done, and the longest stall meanwhile. */
        double measure (std::function<void()> action, std::function<bool()> done, int timeoutMs, bool& finished)
        {
            probe->clear();
            const auto from = Clock::now();
            juce::MessageManager::callAsync (std::move (action));
            finished = pumpUntil (done, timeoutMs);
            pump (50); // what the probe posted just before the end arrives

            if (std::getenv ("CORVANE_STALL_DETAIL") != nullptr)
                for (const auto& [at, late] : probe->stallsOver (targetMs / 3, from))
                    std::printf ("  stall of %.1f ms at %.0f ms\n", late, at);

            return probe->longestStall (from, Clock::now() - std::chrono::milliseconds (40));
        }

        juce::File scratch;
        std::vector<std::unique_ptr<SimUnitServer>> units;
        std::unique_ptr<RemoteWindow> window;
        std::unique_ptr<StallProbe> probe;
    };

    //==============================================================================
    Result signIn (Program& program)
    {
        Result r;
        const auto root = program.scratch.getChildFile ("web");
        root.createDirectory();
        WebStandIn standIn (root, {});

        if (! standIn.start())
            return { false, 0, 0, {}, "the web stand-in cannot listen" };

        standIn.setApiReply ("iul", "true");
        standIn.setFault ("/modules/riDodudare/api.php", { WebStandIn::FaultKind::slow, slowReplyMs });
        program.pointAt (standIn.getBaseUrl());
        program.open();
        pump (500);
        r.quiet = program.quiet();

        // The sign-in window is filled in and "Log In" pressed.
        DialogRunner::script ({ [] (juce::Component& window)
                                {
                                    if (auto* signIn = dynamic_cast<SignInWindow*> (&window))
                                    {
                                        signIn->mLoginEditor.setText ("user@example.com");
                                        signIn->mPasswordEditor.setText ("password");
                                    }
                                },
                                1 });

        const auto started = Clock::now();
        bool finished = false;
        r.stall = program.measure ([&program] { program.main().menuItemSelected (logInItem, userMenu); },
                                   [] { return gStoreLoggedIn.load() != 0; }, slowReplyMs + 20000, finished);
        r.ok = finished;
        r.extra = "signed in after " + juce::String (juce::roundToInt (StallProbe::milliseconds (Clock::now() - started))) + " ms";

        if (! finished)
            r.failure = "the sign-in never ended";

        DialogRunner::clearScript();
        return r;
    }

    BackupAndMigrateStep1Window* backupWindow()
    {
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            return dynamic_cast<BackupAndMigrateStep1Window*> (modal->getTopLevelComponent());

        return nullptr;
    }

    bool backupWindowAt (std::initializer_list<int> steps)
    {
        const auto step = MainTraitement::getInstance()->mMigrationStep.load();
        return backupWindow() != nullptr && std::find (steps.begin(), steps.end(), step) != steps.end();
    }

    void press (juce::TextButton BackupAndMigrateStep1Window::* button)
    {
        if (auto* window = backupWindow())
            (window->*button).triggerClick();
    }

    Result backupAndMigrate (Program& program)
    {
        Result r;

        // A Vanta on the firmware before its presets moved, and on the computer the package that
        // moves them: the program offers the update as soon as the unit links.
        constexpr FirmwareVersion installed { 2, 20 }, offered { 3, 25 };
        constexpr int vanta = 3;
        program.addUnit (SimUnitModel::Model::vanta, "0200BM", installed.major, installed.minor);

        // The backup window waits for this user in its own loop, as it would for anyone; once the
        // user has given up, it too is answered as cancelled, as every other window is.
        auto userGone = std::make_shared<bool> (false);
        DialogRunner::setUnscriptedHandler ([userGone] (juce::Component& window)
        {
            if (dynamic_cast<BackupAndMigrateStep1Window*> (&window) != nullptr && ! *userGone)
                return DialogRunner::runUnscriptedLoop (window, 0, DialogRunner::Owner::shell);

            return 0;
        });

        // The quiet moment is the offer's, once it has settled, before the user answers it. Its Update saves the 100
        // presets, checks them against the unit and restarts it into its update mode; the update
        // screen writes the firmware; back with it, the window says how it went.
        Clock::time_point offeredAt, quietFrom, pressed, restarted, back, told;
        int result = 0;
        program.open();
        auto& c = program.controller();
        const auto runs = [&c] (FirmwareVersion v)
        {
            return c.mLinkMode.load() == 2 && c.mFirmwareVersion[2].load() == v.major && c.mFirmwareVersion[3].load() == v.minor;
        };

        const uint8_t image[64] {};
        const auto package = FirmwarePackages::makePackage (vanta, offered, image, sizeof (image));

        if (! c.mBinariesFolder.createDirectory()
            || ! c.mBinariesFolder.getChildFile ("Vanta_3_25.kfu").replaceWithData (package.getData(), package.getSize()))
            return { false, 0, 0, {}, "the firmware package cannot be written" };

        UserScript user;
        user.waitUntil ("the offer", [] { return backupWindowAt ({ 0 }); })
            .then ("read it", [&] { offeredAt = Clock::now(); })
            .waitUntil ("the window settled", [&] { return StallProbe::milliseconds (Clock::now() - offeredAt) >= settleMs; })
            .then ("note the quiet moment", [&] { quietFrom = Clock::now(); })
            .waitUntil ("a quiet moment", [&] { return StallProbe::milliseconds (Clock::now() - quietFrom) >= quietMs; })
            .then ("Update", [&]
            {
                pressed = Clock::now();
                press (&BackupAndMigrateStep1Window::mStartButton);
            })
            .waitUntil ("the presets saved and checked, the unit restarting", [&c] { return backupWindow() == nullptr && c.mMigrationStep.load() == 7; })
            .then ("note the restart", [&] { restarted = Clock::now(); })
            .waitUntil ("the unit back with the new firmware", [&] { return runs (offered); })
            .then ("note the return", [&] { back = Clock::now(); })
            .waitUntil ("the result", [] { return backupWindowAt ({ 9, 10 }); })
            .then ("OK", [&]
            {
                told = Clock::now();
                result = c.mMigrationStep.load();
                press (&BackupAndMigrateStep1Window::mIgnoreButton);
            })
            .waitUntil ("the window closed", [] { return backupWindow() == nullptr; });
        user.start (walkTimeoutMs);

        const auto ended = [&user] { return user.isDone() || user.getWaitingFor().isNotEmpty(); };
        pumpUntil (ended, walkTimeoutMs + 5000);
        pump (50); // what the probe posted just before the end arrives
        const auto end = Clock::now() - std::chrono::milliseconds (40);

        const auto stallOver = [&] (Clock::time_point from, Clock::time_point to)
        {
            return from == Clock::time_point() ? 0.0 : program.probe->longestStall (from, to == Clock::time_point() ? end : to);
        };

        const auto span = [&] (Clock::time_point from, Clock::time_point to)
        {
            if (from == Clock::time_point() || to == Clock::time_point())
                return juce::String ("-");

            return juce::String (juce::roundToInt (StallProbe::milliseconds (to - from))) + " ms (stall "
                 + juce::String (stallOver (from, to), 1) + " ms)";
        };

        r.ok = user.isDone();
        r.quiet = stallOver (quietFrom, pressed - std::chrono::milliseconds (20));
        r.stall = stallOver (pressed, end);
        r.extra = "backup and check to the restart " + span (pressed, restarted) + ", firmware written and back "
                  + span (restarted, back) + ", to the result " + span (back, told) + ": "
                  + (result == 9 ? "up to date" : result == 10 ? "not all migrated" : "no result");

        if (std::getenv ("CORVANE_STALL_DETAIL") != nullptr && pressed != Clock::time_point())
            for (const auto& [at, late] : program.probe->stallsOver (targetMs / 3, pressed))
                std::printf ("  stall of %.1f ms at %.0f ms\n", late, at);

        if (! r.ok)
        {
            *userGone = true;
            r.failure = "the walk stopped, waiting for " + user.getWaitingFor().replaceCharacters ("\r\n", "  ")
                        + " (step " + juce::String (c.mMigrationStep.load()) + ", backup slot " + juce::String (c.mBackupSlot.load())
                        + ", link mode " + juce::String (c.mLinkMode.load()) + ")";
        }

        return r;
    }

    Result pullAndPlugBack (Program& program)
    {
        Result r;
        auto& unit = program.addUnit (SimUnitModel::Model::kr404, "0100PB", 3, 20);
        program.open();

        if (! pumpUntil ([&] { return program.showsEditor(); }, 20000))
            return { false, 0, 0, {}, "the editor never showed" };

        pump (1000);
        r.quiet = program.quiet();

        Clock::time_point pulled, idle, untitled, plugged;
        const auto namedTitle = program.window->getName();
        bool finished = false;
        r.stall = program.measure ([&] { pulled = Clock::now(); unit.vanish(); },
                                   [&]
                                   {
                                       // The title stops naming the pulled unit (before it is plugged back).
                                       if (untitled == Clock::time_point() && plugged == Clock::time_point()
                                           && pulled != Clock::time_point() && program.window->getName() != namedTitle)
                                           untitled = Clock::now();

                                       if (idle == Clock::time_point() && program.showsWaiting())
                                       {
                                           idle = Clock::now();
                                           juce::Timer::callAfterDelay (1000, [&] { plugged = Clock::now(); unit.reappear(); });
                                       }

                                       return plugged != Clock::time_point() && program.showsEditor();
                                   },
                                   30000, finished);

        r.ok = finished;
        r.extra = "pulled to \"" + waitingText + "\" "
                  + (idle == Clock::time_point() ? juce::String ("never") : juce::String (juce::roundToInt (StallProbe::milliseconds (idle - pulled))) + " ms")
                  + ", to the title without it "
                  + (untitled == Clock::time_point() ? juce::String ("not before the plug-back") : juce::String (juce::roundToInt (StallProbe::milliseconds (untitled - pulled))) + " ms")
                  + ", plugged back (1 s later) to the editor "
                  + (finished ? juce::String (juce::roundToInt (StallProbe::milliseconds (Clock::now() - plugged))) + " ms" : juce::String ("never"));

        if (! finished)
            r.failure = "the editor never came back";

        return r;
    }

    Result deviceMenuWithTwoUnits (Program& program)
    {
        Result r;
        program.addUnit (SimUnitModel::Model::kr404, "0100DA", 3, 20);
        program.addUnit (SimUnitModel::Model::kr404, "0100DB", 3, 20);
        program.open();
        auto& c = program.controller();

        if (! pumpUntil ([&] { return program.showsEditor() && c.mDeviceCount.load() == 2; }, 20000))
            return { false, 0, 0, {}, "the editor never showed with two units listed" };

        pump (1000);
        r.quiet = program.quiet();

        const auto first = c.getSerial();
        const auto started = Clock::now();
        bool finished = false;

        // The menu bar opens the Device menu as a click on it does; the other unit's line is
        // chosen a moment later, as the popup would report it.
        r.stall = program.measure ([&]
                                   {
                                       if (auto* bar = dynamic_cast<juce::MenuBarComponent*> (program.window->getMenuBarComponent()))
                                           bar->showMenu (deviceMenu);

                                       juce::Timer::callAfterDelay (300, [&]
                                       {
                                           juce::PopupMenu::dismissAllActiveMenus();
                                           const auto list = c.getDeviceList();
                                           const int other = list.size() > 1 && list[0].serial == first ? 2 : 1;
                                           program.main().menuItemSelected (other, deviceMenu);
                                       });
                                   },
                                   [&] { return c.getSerial() != first && program.showsEditor(); }, 20000, finished);

        r.ok = finished;
        r.extra = "menu to the other unit's editor " + juce::String (juce::roundToInt (StallProbe::milliseconds (Clock::now() - started))) + " ms";

        if (! finished)
            r.failure = "the other unit's editor never showed";

        return r;
    }

    //==============================================================================
    int runMode (char mode)
    {
        const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("corvane-stall-bench-" + juce::Uuid().toString());
        scratch.createDirectory();
        Result r;

        {
            juce::ScopedJuceInitialiser_GUI juce;
            juce::LookAndFeel::setDefaultLookAndFeel (&CorvaneLookAndFeel::getInstance());

            {
                Program program (scratch);

                switch (mode)
                {
                    case 'a': r = signIn (program); break;
                    case 'b': r = backupAndMigrate (program); break;
                    case 'c': r = pullAndPlugBack (program); break;
                    case 'd': r = deviceMenuWithTwoUnits (program); break;
                    default:  r.failure = "no such mode"; break;
                }
            }

            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
            UiResources::releaseTypefaces();
            CorvaneLookAndFeel::deleteInstance();
        }

        scratch.deleteRecursively();
        auto note = r.ok ? r.extra : r.failure;

        if (! r.ok && r.extra.isNotEmpty())
            note << "; " << r.extra;

        std::printf ("RESULT %d %.1f %.1f %s\n", r.ok ? 1 : 0, r.stall, r.quiet, note.toRawUTF8());
        return r.ok ? 0 : 1;
    }

    /** The child's output until it ends; past the time a mode may take, a watch kills it (the
        read then ends) and why is said. */
    juce::String readUntilEnd (juce::ChildProcess& child, juce::String& output)
    {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false, killed = false;

        std::thread watch ([&]
        {
            std::unique_lock<std::mutex> l (lock);

            if (! ended.wait_for (l, std::chrono::milliseconds (modeTimeoutMs), [&] { return done; }))
            {
                killed = true;
                child.kill();
            }
        });

        output = child.readAllProcessOutput();
        child.waitForProcessToFinish (1000);

        {
            const std::lock_guard<std::mutex> l (lock);
            done = true;
        }

        ended.notify_one();
        watch.join();
        return killed ? "the mode did not end in " + juce::String (modeTimeoutMs / 1000) + " s" : juce::String();
    }

    const char* describe (char mode)
    {
        switch (mode)
        {
            case 'a': return "(a) sign-in, stand-in answers after 8 s";
            case 'b': return "(b) backup-and-migrate check, Vanta 2.20";
            case 'c': return "(c) unit pulled and plugged back, editor";
            case 'd': return "(d) Device menu, two units, other chosen";
            default:  return "?";
        }
    }
}

int main (int argc, char** argv)
{
    // As a standalone program the library installs its X error handlers, which a
    // display without a window manager needs.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };

    if (argc == 3 && juce::String (argv[1]) == "--mode")
        return runMode (argv[2][0]);

    juce::String modes;

    for (int i = 1; i < argc; ++i)
        modes += juce::String (argv[i]).substring (0, 1);

    if (modes.isEmpty())
        modes = "abcd";

   #if JUCE_DEBUG
    const char* build = "Debug";
   #else
    const char* build = "Release";
   #endif

    std::printf ("Longest message-thread stall (probe posting every 1 ms), %s build, load %.2f; target under %.0f ms\n",
                 build, loadAverage(), targetMs);
    std::printf ("%-42s %10s %10s   %s\n", "mode", "stall ms", "quiet ms", "");
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    int failures = 0;

    for (auto mode : modes)
    {
        juce::ChildProcess child;
        juce::String output;

        juce::String why;

        if (child.start (juce::StringArray { self, "--mode", juce::String::charToString (mode) }))
            why = readUntilEnd (child, output);
        else
            why = "the mode's process did not start";

        const auto line = juce::StringArray::fromLines (output.fromLastOccurrenceOf ("RESULT ", false, false))[0];
        const auto fields = juce::StringArray::fromTokens (line, " ", {});

        // "ok stall quiet note..."
        const auto note = fields.size() >= 3 ? fields.joinIntoString (" ", 3) : juce::String();

        if (fields.size() < 3 || fields[0] != "1")
        {
            if (fields.size() >= 3)
                why = note;
            else if (why.isEmpty())
                why = "the mode's process ended without a result:\n" + output.getLastCharacters (2000);

            std::printf ("%-42s %10s %10s   not measured: %s\n", describe ((char) mode), "-", "-", why.toRawUTF8());
            ++failures;
            continue;
        }

        const auto stall = fields[1].getDoubleValue();
        std::printf ("%-42s %10.1f %10.1f   %s; %s\n", describe ((char) mode), stall, fields[2].getDoubleValue(),
                     stall < targetMs ? "reached" : "NOT reached", note.toRawUTF8());
    }

    return failures == 0 ? 0 : 1;
}
