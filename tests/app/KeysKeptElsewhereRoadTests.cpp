// The keys stay with the program the user turned to, under openbox: a window of the program that
// a pull or a plug ends (or leaves open, as Log In) while the user types in another program hands
// nothing back to the program, the library's own modal machinery included; and a user who turns
// away just after a window came up with the keys, on a machine busy with other work, keeps them.
#include "support/DisplayHand.h"
#include "support/DisplayQueries.h"
#include "support/OtherProgramWindow.h"
#include "support/RealWindowFixture.h"
#include "support/RunningWindowManager.h"
#include "support/TestImpulseFiles.h"

#include "app/BackupAndMigrateStep1Window.h"
#include "app/SignInWindow.h"
#include "device/FileNames.h"
#include "screens/kr/KRComponent.h"
#include "screens/kr/KRImpulseManager.h"
#include "screens/kr/KRPresetManager.h"
#include "ui/CorvaneAlertWindow.h"
#include "ui/ReplaceDialogComponent.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using Model = SimUnitModel::Model;

namespace
{
    /** The place of the other program's window: beside the program's, clear of its windows. */
    const juce::Rectangle<int> besideTheProgram { 1300, 500, 400, 300 };
    const juce::String typedEmail ("user@example.com");

    unsigned long windowId (juce::Component& window)
    {
        auto* peer = window.getPeer();
        return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
    }

    juce::FileTreeComponent& treeOf (juce::FileBrowserComponent& browser)
    {
        return *dynamic_cast<juce::FileTreeComponent*> (browser.getDisplayComponent());
    }

    /** What a unit change does while the window is open. */
    enum class Change { pull, plug };

    class KeysAcrossAUnitChangeUnderWindowManager;

    /** A window open with the keys when the user turns to another program, then the unit changes. */
    struct ChangedWindow
    {
        const char* name;
        /** Links what it needs, starts the program and does what opens the window; it returns
            once a window run in a loop of its own has ended. */
        void (KeysAcrossAUnitChangeUnderWindowManager::*open)();
        juce::Component* (*window)();
        Change change;
        /** The window is not about the unit: it stays, with the e-mail typed into it. */
        bool stays;
    };

    void PrintTo (const ChangedWindow& w, std::ostream* os) { *os << w.name; }

    class KeysAcrossAUnitChangeUnderWindowManager : public RealWindowFixture,
                                                    public ::testing::WithParamInterface<ChangedWindow>
    {
    public:
        void SetUp() override
        {
            RealWindowFixture::SetUp();
            ASSERT_TRUE (windowManagerRuns()) << "run through scripts/with-display.sh (ctest does)";
        }

        // User > Log In, a KR-404 linked.
        void openLogInLinked()
        {
            writeReturningUserSettings();
            unit = &addUnit (Model::kr404);
            startProgram();
            ASSERT_NE (waitForScreen<KRComponent>(), nullptr) << idleText();
            ASSERT_TRUE (chooseMenuItem ("User", "Log In"));
        }

        // User > Log In, no unit anywhere.
        void openLogInWithoutUnit()
        {
            writeReturningUserSettings();
            startProgram();
            ASSERT_TRUE (chooseMenuItem ("User", "Log In"));
        }

        static juce::Component* logIn() { return dynamic_cast<SignInWindow*> (topModalWindow()); }

        // A unit preset exported into a folder that holds a file of its name: the replace question.
        void openExportQuestion()
        {
            writeReturningUserSettings();
            unit = &addUnit (Model::kr404);
            const auto presets = dataDir.getFolder().getChildFile (FileNames::presetsFolderName);
            ASSERT_TRUE (presets.createDirectory());
            ASSERT_TRUE (presets.getChildFile ("PRESET 3.cvn").replaceWithText ("the user's own"));
            startProgram();
            ASSERT_NE (waitForScreen<KRComponent>(), nullptr) << idleText();
            ASSERT_TRUE (chooseMenuItem ("Managers", "Preset manager"));
            auto* manager = waitForScreen<KRPresetManager>();
            ASSERT_NE (manager, nullptr);
            auto& tree = treeOf (*manager->mBrowser);
            auto& list = manager->mUnitList;
            ASSERT_TRUE (waitFor ([&] { return list.mRows.size() > 3 && list.isEnabled(); }));

            const auto from = MouseDriver::rowBody (list, 3);
            mouse().click (from);
            mouse().drag (from, MouseDriver::on (tree, { tree.getWidth() / 2, tree.getHeight() - 10 }));
        }

        static juce::Component* exportQuestion() { return dynamic_cast<ReplaceDialogComponent*> (topModalWindow()); }

        // A WAV dropped onto a used slot of the unit's first user bank: "Replace impulse".
        void openReplaceImpulse()
        {
            writeReturningUserSettings();
            unit = &addUnit (Model::kr404);
            const auto impulses = dataDir.getFolder().getChildFile (FileNames::impulsesFolderName);
            ASSERT_TRUE (impulses.createDirectory());
            const auto wav = TestImpulseFiles::writeRecording (impulses.getChildFile ("Amber.wav"));
            startProgram();
            ASSERT_NE (waitForScreen<KRComponent>(), nullptr) << idleText();
            ASSERT_TRUE (chooseMenuItem ("Managers", "Memory manager"));
            auto* manager = waitForScreen<KRImpulseManager>();
            ASSERT_NE (manager, nullptr);
            click (manager->mUserButton);
            auto& list = manager->mUnitList;
            ASSERT_TRUE (waitFor ([&] { return list.mRows.size() > 2 && list.mRows[0].name.trimEnd() == "USER 0-0" && list.isEnabled(); }));

            auto& tree = treeOf (*manager->mBrowser);
            ASSERT_TRUE (waitFor ([&] { return MouseDriver::treeRow (tree, wav) != juce::Point<int>(); }));
            mouse().click (MouseDriver::treeRow (tree, wav));
            ASSERT_TRUE (waitFor ([&] { return manager->mLeftCount.getText() == "Selected files: 1"; }));
            mouse().drag (MouseDriver::treeRow (tree, wav), MouseDriver::rowBody (list, 0));
        }

        static juce::Component* replaceImpulse()
        {
            auto* alert = dynamic_cast<CorvaneAlertWindow*> (topModalWindow());
            return alert != nullptr && alert->getName() == "Replace impulse" ? alert : nullptr;
        }

        // A Vanta whose firmware is too old: the backup-and-migrate offer, as it links.
        void openCriticalUpdate()
        {
            writeReturningUserSettings();
            unit = &addUnit (Model::vanta, [] (SimUnitModel::Settings& s) { s.firmwareMajor = 2; s.firmwareMinor = 20; });
            startProgram();
        }

        static juce::Component* criticalUpdate()
        {
            auto* offer = dynamic_cast<BackupAndMigrateStep1Window*> (topModalWindow());
            return offer != nullptr && offer->mTitleLabel.getText() == "Critical firmware update" ? offer : nullptr;
        }

    protected:
        SimUnitServer* unit = nullptr;
    };

    const ChangedWindow changedWindows[] = {
        { "LogInPulled",               &KeysAcrossAUnitChangeUnderWindowManager::openLogInLinked,      &KeysAcrossAUnitChangeUnderWindowManager::logIn,          Change::pull, true },
        { "LogInPlugged",              &KeysAcrossAUnitChangeUnderWindowManager::openLogInWithoutUnit, &KeysAcrossAUnitChangeUnderWindowManager::logIn,          Change::plug, true },
        { "ExportReplaceQuestion",     &KeysAcrossAUnitChangeUnderWindowManager::openExportQuestion,   &KeysAcrossAUnitChangeUnderWindowManager::exportQuestion, Change::pull, false },
        { "ReplaceImpulse",            &KeysAcrossAUnitChangeUnderWindowManager::openReplaceImpulse,   &KeysAcrossAUnitChangeUnderWindowManager::replaceImpulse, Change::pull, false },
        { "CriticalFirmwareUpdate",    &KeysAcrossAUnitChangeUnderWindowManager::openCriticalUpdate,   &KeysAcrossAUnitChangeUnderWindowManager::criticalUpdate, Change::pull, false },
    };

    std::string changedName (const ::testing::TestParamInfo<ChangedWindow>& info) { return info.param.name; }
}

// The window has the keys (Log In an e-mail typed into it); the user clicks into another program,
// then the unit is pulled or one plugged in. Whatever the program does then, the window's end
// included, the keys never leave the other program, and the line typed there reaches it.
TEST_P (KeysAcrossAUnitChangeUnderWindowManager, TheOtherProgramKeepsTheKeysAndTheLineTyped)
{
    const auto& w = GetParam();
    std::unique_ptr<OtherProgramWindow> terminal;
    juce::Component::SafePointer<juce::Component> opened;
    std::unique_ptr<MouseDriver::TickCounter> ticks;

    struct Seen
    {
        bool stayed = false;
        juce::String login;
        unsigned long keysLeftFor = 0;
    } seen;

    // Where the keys are is looked at from the change on.
    const auto lookAtTheKeys = [&]
    {
        if (seen.keysLeftFor == 0 && ! terminal->hasKeys())
            seen.keysLeftFor = DisplayQueries::focusedWindow();
    };

    const auto changeSeen = [&]
    {
        lookAtTheKeys();

        if (! w.stays)
            return opened == nullptr || ! opened->isShowing();

        auto& c = *MainTraitement::getInstance();
        return w.change == Change::pull ? c.mProductType.load() == 0
                                        : c.mProductType.load() == 1 && c.mDeviceInfoReceived.load() != 0;
    };

    // The windows run their own loops: the user's hand acts from inside them.
    UserScript user;
    user.waitUntil ("the window with the keys", [&]
        {
            opened = w.window();
            return opened != nullptr && DisplayQueries::focusedWindow() == windowId (*opened);
        })
        .then ("an e-mail typed where the window asks for one", [&]
        {
            if (w.stays)
                typeOnDisplay (typedEmail.toRawUTF8());
        })
        .waitUntil ("the e-mail in the window", [&]
        {
            auto* signIn = dynamic_cast<SignInWindow*> (opened.getComponent());
            return ! w.stays || (signIn != nullptr && signIn->getLogin() == typedEmail);
        })
        .then ("another program's window", [&] { terminal = std::make_unique<OtherProgramWindow> (besideTheProgram); })
        .waitUntil ("it on the screen", [&] { return terminal->isOpen() && terminal->isViewable(); })
        .then ("a click into it", [&] { clickOnDisplay (besideTheProgram.getCentreX(), besideTheProgram.getCentreY()); })
        .waitUntil ("the keys in the other program", [&] { return terminal->hasKeys(); })
        .then (w.change == Change::pull ? "the unit pulled" : "a KR-404 plugged in", [&]
        {
            if (w.change == Change::pull)
                pull (*unit);
            else
                addUnit (Model::kr404);
        })
        .waitUntil (w.stays ? "the controller to have seen it" : "the window ended", changeSeen)
        .then ("the program's ticks counted", [&] { ticks = std::make_unique<MouseDriver::TickCounter> (100); })
        // A link change ended Log In up to four seconds after it.
        .waitUntil ("the program's ticks", [&]
        {
            lookAtTheKeys();
            return ticks->fired >= 45;
        })
        .then ("a line typed", []
        {
            typeOnDisplay ("echo hi");
            pressKeysOnDisplay ("Return");
        })
        .waitUntil ("the line in the other program", [&] { return terminal->typed() == "echo hi\n"; })
        .then ("a look at the window", [&]
        {
            seen.stayed = opened != nullptr && opened->isShowing() && topModalWindow() == opened.getComponent();

            if (auto* signIn = dynamic_cast<SignInWindow*> (opened.getComponent()))
            {
                seen.login = signIn->getLogin();
                clickButton (*signIn, "Cancel");
            }
        })
        .waitUntil ("the window gone", [&] { return opened == nullptr || ! opened->isShowing(); });
    user.start (120000);
    (this->*w.open)();
    EXPECT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor()
                                << "; the other program got \"" << (terminal != nullptr ? terminal->typed() : juce::String()) << "\"";

    EXPECT_EQ (seen.keysLeftFor, 0ul) << "the keys left the other program";
    EXPECT_EQ (seen.stayed, w.stays);

    if (w.stays)
    {
        EXPECT_EQ (seen.login, typedEmail);
    }
}

INSTANTIATE_TEST_SUITE_P (EachWindow, KeysAcrossAUnitChangeUnderWindowManager, ::testing::ValuesIn (changedWindows), changedName);

// The machine busy with other work (twice as many processes as it has cores, each spinning); a
// window comes up with the keys, and the user turns to another program 150 to 200 ms after it
// showed: a click there, and a line typed. The program stops bringing its window forward once the
// keys are gone, however late it hears of it: the keys stay with the other program, and the line
// reaches it.
namespace
{
    /** Processes that keep every core busy while they live (the shell's `yes > /dev/null`). */
    class BusyMachine
    {
    public:
        BusyMachine()
        {
            const auto count = 2 * juce::jmax (1, juce::SystemStats::getNumCpus());

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            char name[] = "yes";
            char* arguments[] = { name, nullptr };

            for (int i = 0; i < count; ++i)
                if (pid_t child = 0; posix_spawnp (&child, name, &actions, nullptr, arguments, environ) == 0)
                    children.push_back (child);

            posix_spawn_file_actions_destroy (&actions);
        }

        ~BusyMachine()
        {
            for (auto child : children)
                kill (child, SIGKILL);

            for (auto child : children)
                waitpid (child, nullptr, 0);
        }

        size_t size() const noexcept { return children.size(); }

    private:
        std::vector<pid_t> children;

        JUCE_DECLARE_NON_COPYABLE (BusyMachine)
    };

    enum class Shown { offerOfAPluggedUnit, about };

    struct TurnAway
    {
        const char* name;
        Shown shown;
        /** When the user clicks into the other program, after the window showed. */
        int afterMs;
    };

    void PrintTo (const TurnAway& t, std::ostream* os) { *os << t.name; }

    const TurnAway turnAways[] = {
        { "OfferOfAPluggedKR404After150ms", Shown::offerOfAPluggedUnit, 150 },
        { "OfferOfAPluggedKR404After200ms", Shown::offerOfAPluggedUnit, 200 },
        { "AboutAfter150ms",                Shown::about,               150 },
        { "AboutAfter200ms",                Shown::about,               200 },
    };

    class TurnAwayOnABusyMachineUnderWindowManager : public RealWindowFixture,
                                                     public ::testing::WithParamInterface<TurnAway>
    {
    protected:
        void SetUp() override
        {
            RealWindowFixture::SetUp();
            ASSERT_TRUE (windowManagerRuns()) << "run through scripts/with-display.sh (ctest does)";
        }
    };

    std::string turnAwayName (const ::testing::TestParamInfo<TurnAway>& info) { return info.param.name; }
}

TEST_P (TurnAwayOnABusyMachineUnderWindowManager, TheOtherProgramKeepsTheKeysAndTheLineTyped)
{
    const auto& t = GetParam();
    const juce::String shownText (t.shown == Shown::about ? "About Corvane Duzude" : "Corvane Duzude is available for download.");

    if (t.shown == Shown::offerOfAPluggedUnit)
    {
        ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
        writeReturningUserSettings ({}, true);
    }
    else
    {
        writeReturningUserSettings();
        addUnit (Model::kr404);
    }

    startProgram();
    const auto mainId = windowId (window());

    if (t.shown == Shown::about)
    {
        ASSERT_NE (waitForScreen<KRComponent>(), nullptr) << idleText();
    }

    // The other program beside, and the program given the keys back by a click on its window.
    OtherProgramWindow terminal (besideTheProgram);
    ASSERT_TRUE (terminal.isOpen());
    ASSERT_TRUE (waitFor ([&] { return terminal.isViewable(); }));
    const auto mainArea = window().getScreenBounds();
    ASSERT_TRUE (clickOnDisplay (mainArea.getX() + 20, mainArea.getCentreY()));
    ASSERT_TRUE (waitFor ([&] { return DisplayQueries::focusedWindow() == mainId; })) << "the keys are on " << DisplayQueries::focusedWindow();

    BusyMachine busy;
    ASSERT_GT (busy.size(), 0u);

    if (t.shown == Shown::about)
    {
        ASSERT_TRUE (chooseMenuItem ("Help", "About"));
    }
    else
    {
        addUnit (Model::kr404);
    }

    juce::Component::SafePointer<juce::Component> opened;
    juce::uint32 shownAt = 0;
    ASSERT_TRUE (waitFor ([&]
    {
        auto* top = topModalWindow();
        opened = top;

        if (top == nullptr || ! topText().contains (shownText) || ! DisplayHand::isViewable (*top))
            return false;

        shownAt = juce::Time::getMillisecondCounter();
        return true;
    }, 60000)) << "the window never showed";

    // Time is what is tested here: the user's turn comes that long after the window showed.
    ASSERT_TRUE (waitFor ([&] { return juce::Time::getMillisecondCounter() - shownAt >= (juce::uint32) t.afterMs; }));
    ASSERT_TRUE (clickOnDisplay (besideTheProgram.getCentreX(), besideTheProgram.getCentreY()));
    // Typed once the other program has the keys, as a user types once the terminal shows them.
    ASSERT_TRUE (waitFor ([&] { return terminal.hasKeys(); }, 20000))
        << "the other program never had the keys after the click: they are on " << DisplayQueries::focusedWindow()
        << ", the window is " << (opened != nullptr ? windowId (*opened) : 0ul) << ", the main window " << mainId;
    ASSERT_TRUE (typeOnDisplay ("echo hi"));
    ASSERT_TRUE (pressKeysOnDisplay ("Return"));

    // The window's bringing forward has had its time; the keys are looked at all along.
    unsigned long keysLeftFor = 0;
    MouseDriver::TickCounter ticks (100);
    waitFor ([&]
    {
        if (keysLeftFor == 0 && ! terminal.hasKeys())
            keysLeftFor = DisplayQueries::focusedWindow();

        return ticks.fired >= 30 && terminal.typed().endsWith ("\n");
    }, 60000);

    EXPECT_EQ (keysLeftFor, 0ul) << "the keys left the other program; the window is " << (opened != nullptr ? windowId (*opened) : 0ul)
                                 << ", the main window " << mainId;
    EXPECT_EQ (terminal.typed(), juce::String ("echo hi\n"));
    EXPECT_TRUE (opened != nullptr && opened->isShowing()) << "the window went";
}

INSTANTIATE_TEST_SUITE_P (EachWindow, TurnAwayOnABusyMachineUnderWindowManager, ::testing::ValuesIn (turnAways), turnAwayName);
