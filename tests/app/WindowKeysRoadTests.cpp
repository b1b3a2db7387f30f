// Where the keyboard goes when the program opens a window of its own, under openbox: with the
// user typing in another program, the window shows on top of the program without the keys and
// asks for the user's attention, and takes them once the user comes back to the program; a
// window the user answers leaves the keys to the program's window then on top, and nothing the
// program opens after the user has gone to another program takes them; with two windows opening
// at once after a firmware update, the one on top is the one the keys answer.
#include "support/DisplayHand.h"
#include "support/DisplayQueries.h"
#include "support/OtherProgramWindow.h"
#include "support/RealWindowFixture.h"
#include "support/RunningWindowManager.h"
#include "support/WindowManagerClose.h"

#include "app/BackupAndMigrateStep1Window.h"
#include "device/FileNames.h"
#include "device/Notifier.h"
#include "screens/kr/KRComponent.h"
#include "screens/kr/KRPresetManager.h"
#include "screens/vanta/VantaComponent.h"
#include "screens/vanta/VantaPresetManager.h"
#include "ui/VeldmarkMessageWindow.h"

#include <thread>

using Model = SimUnitModel::Model;

namespace
{
    const juce::String programOffer ("Corvane Duzude is available for download.");

    unsigned long windowId (juce::Component& window)
    {
        auto* peer = window.getPeer();
        return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
    }

    /** The program's windows that show besides its main window. */
    juce::Array<juce::Component*> otherWindowsShowing()
    {
        juce::Array<juce::Component*> shown;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c->isShowing() && dynamic_cast<juce::TopLevelWindow*> (c) != nullptr
                                                    && dynamic_cast<RemoteWindow*> (c) == nullptr)
                shown.add (c);

        return shown;
    }

    juce::String namesOf (const juce::Array<juce::Component*>& windows)
    {
        juce::StringArray names;

        for (auto* w : windows)
            names.add (w->getName());

        return names.joinIntoString (", ");
    }

    /** The states of a window's switches, in child order. */
    juce::Array<bool> switchStates (juce::Component& window)
    {
        juce::Array<bool> states;

        for (auto* child : window.getChildren())
        {
            if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child))
                states.add (toggle->getToggleState());

            states.addArray (switchStates (*child));
        }

        return states;
    }

    /** The place of the other program's window: beside the program's, clear of its windows. */
    const juce::Rectangle<int> besideTheProgram { 1300, 500, 400, 300 };

    unsigned long focusedWindow() { return DisplayQueries::focusedWindow(); }

    class WindowKeysUnderWindowManager : public RealWindowFixture
    {
    protected:
        void SetUp() override
        {
            RealWindowFixture::SetUp();
            ASSERT_TRUE (windowManagerRuns()) << "run through scripts/with-display.sh (ctest does)";
        }

        /** A one-button message of the program's, shown over the main window and waiting. */
        std::unique_ptr<VeldmarkMessageWindow> openMessage (const juce::String& name)
        {
            auto shown = std::make_unique<VeldmarkMessageWindow> (name, name, "A message.", juce::Justification::centred);
            shown->setOneButton ("OK");
            shown->showCentred (&window());
            shown->enterModalState (true);
            return shown;
        }

        /** A returning user who has the program look for updates at its start. */
        void writeSettingsLookingForUpdates (bool welcomesSeen)
        {
            const juce::String welcome (welcomesSeen ? "0" : "1");
            writeProgramFile (FileNames::deviceConfigFileName,
                              "<Duzude Version=\"2\">"
                              "<ShowWelcomeMemoryManagerWindow value=\"" + welcome + "\"/>"
                              "<ShowWelcomePresetManagerWindow value=\"" + welcome + "\"/>"
                              "<ShowWelcomeVendoryWindow value=\"" + welcome + "\"/>"
                              "<ShowConvertPreset value=\"0\"/>"
                              "<UpdateAlert value=\"1\"/></Duzude>");
        }

        /** A returning user who has seen the welcome windows, but for the memory manager's when
            asked; no update offer. */
        void writeSettingsWithMemoryWelcome (bool showIt)
        {
            writeProgramFile (FileNames::deviceConfigFileName,
                              "<Duzude Version=\"2\">"
                              "<ShowWelcomeMemoryManagerWindow value=\"" + juce::String (showIt ? 1 : 0) + "\"/>"
                              "<ShowWelcomePresetManagerWindow value=\"0\"/>"
                              "<ShowWelcomeVendoryWindow value=\"0\"/>"
                              "<ShowConvertPreset value=\"0\"/>"
                              "<UpdateAlert value=\"0\"/></Duzude>");
        }

        /** The other program's window, on the screen with the keys, as the user clicked into it. */
        static void turnTo (OtherProgramWindow& other)
        {
            ASSERT_TRUE (other.isOpen());
            ASSERT_TRUE (waitFor ([&] { return other.isViewable(); }));
            ASSERT_TRUE (clickOnDisplay (other.getArea().getCentreX(), other.getArea().getCentreY()));
            ASSERT_TRUE (waitFor ([&] { return other.hasKeys(); })) << "the other program never had the keys";
        }

        /** The program runs (doing first what the user does in it) while the user types in
            another program; then something makes the program open a window on its own. It shows
            above the program without the keys, marked for the user, and what the user types goes
            on reaching the other program; a click on the program's main window gives the window
            the keys, and the answering key (Escape, Return) answers it. */
        void opensWithoutTakingTheKeys (const std::function<void()>& openOnItsOwn, const juce::String& text,
                                        const std::function<void()>& inTheProgramFirst = {},
                                        const char* answeringKey = "Escape")
        {
            startProgram();
            const auto mainId = windowId (window());

            if (inTheProgramFirst)
                inTheProgramFirst();

            ASSERT_FALSE (HasFatalFailure());

            OtherProgramWindow terminal (besideTheProgram);
            turnTo (terminal);
            ASSERT_FALSE (HasFatalFailure());

            struct Seen
            {
                bool keysStayed = false, marked = false, aboveTheProgram = false, unanswered = false, switchesKept = false;
                unsigned long keysOn = 0;
            } seen;

            juce::Component::SafePointer<juce::Component> opened;
            unsigned long openedId = 0;
            juce::Array<bool> switches;
            std::unique_ptr<MouseDriver::TickCounter> ticks;

            // The window runs its own loop: the user's hand acts from inside it.
            UserScript user;
            user.waitUntil ("the window, on the screen", [&]
                {
                    auto* top = topModalWindow();
                    return top != nullptr && topText().contains (text) && DisplayQueries::topMostOf ({ windowId (*top) }) != 0;
                })
                .then ("the program's ticks counted", [&]
                {
                    opened = topModalWindow();
                    openedId = windowId (*opened);
                    ticks = std::make_unique<MouseDriver::TickCounter> (100);
                })
                // Whatever the program does to bring a window forward has its time.
                .waitUntil ("the program's ticks", [&] { return ticks->fired >= 30; })
                .then ("a look at the display, then keys typed, with a space that would untick a switch", [&]
                {
                    seen.keysStayed = terminal.hasKeys();
                    seen.keysOn = DisplayQueries::focusedWindow();
                    seen.marked = DisplayQueries::hasUrgencyHint (openedId);
                    seen.aboveTheProgram = DisplayQueries::topMostOf ({ openedId, mainId }) == openedId;
                    switches = switchStates (*opened);
                    typeOnDisplay ("ls -l");
                    pressKeysOnDisplay ("Return");
                    pressKeysOnDisplay ("space");
                })
                .waitUntil ("the keys in the other program", [&] { return terminal.typed() == "ls -l\n "; })
                .then ("the program's ticks counted again", [&] { ticks = std::make_unique<MouseDriver::TickCounter> (100); })
                .waitUntil ("the program's ticks", [&] { return ticks->fired >= 3; })
                .then ("back to the program: a click on its main window, beside the window", [&]
                {
                    seen.unanswered = opened != nullptr && topModalWindow() == opened.getComponent();
                    seen.switchesKept = opened != nullptr && switchStates (*opened) == switches;
                    const auto mainArea = window().getScreenBounds();
                    clickOnDisplay (mainArea.getX() + 20, mainArea.getCentreY());
                })
                .waitUntil ("the window with the keys", [&] { return openedId != 0 && DisplayQueries::focusedWindow() == openedId; })
                .waitUntil ("the window no longer marked", [&] { return ! DisplayQueries::hasUrgencyHint (openedId); })
                // The window manager raised the main window the user clicked; the program puts its
                // window back on top, on the manager's time.
                .waitUntil ("the window on top", [&] { return DisplayQueries::topMostOf ({ openedId, mainId, terminal.getId() }) == openedId; })
                .then (answeringKey, [&] { pressKeysOnDisplay (answeringKey); })
                .waitUntil ("the window answered", [&] { return opened == nullptr || ! opened->isShowing(); });
            user.start (120000);
            openOnItsOwn();
            EXPECT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

            EXPECT_TRUE (seen.keysStayed) << "the keys went to " << seen.keysOn << ", the window is " << openedId;
            EXPECT_TRUE (seen.marked) << "the window does not ask for the user";
            EXPECT_TRUE (seen.aboveTheProgram) << "the window is under the program's own";
            EXPECT_TRUE (seen.unanswered) << "the keys typed elsewhere answered the window";
            EXPECT_TRUE (seen.switchesKept) << "the keys typed elsewhere changed a switch";
            EXPECT_EQ (terminal.typed(), juce::String ("ls -l\n "));
        }
    };
}

TEST_F (WindowKeysUnderWindowManager, TheUpdateOfferOfAUnitPluggedInWhileTheUserTypesElsewhereLeavesThemTheKeys)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    writeSettingsLookingForUpdates (true);
    opensWithoutTakingTheKeys ([this] { addUnit (Model::vanta); }, programOffer);
}

TEST_F (WindowKeysUnderWindowManager, AWorkersMessageWhileTheUserTypesElsewhereLeavesThemTheKeys)
{
    writeReturningUserSettings();
    opensWithoutTakingTheKeys ([]
    {
        std::thread worker ([] { getNotifier().showMessage ("Download error", "An error occured, restart download later."); });
        worker.join();
    }, "An error occured");
}

// The unit pulled in the middle of an export of all its presets to the computer, while the user
// types in another program: the preset manager's word of what was not done shows aside, and the
// Return typed into the other program does not answer it unread; once the user is back, Return or
// Escape does.
namespace
{
    struct PresetExport
    {
        const char* name;
        SimUnitModel::Model model;
        const char* answeringKey;
    };

    void PrintTo (const PresetExport& e, std::ostream* os) { *os << e.name; }

    const PresetExport presetExports[] = {
        { "KR404", Model::kr404, "Return" },
        { "Vanta", Model::vanta, "Escape" },
    };

    class PresetExportsUnderWindowManager : public WindowKeysUnderWindowManager,
                                            public ::testing::WithParamInterface<PresetExport>
    {
    protected:
        /** The family's preset manager from its editor, every unit preset picked (the first and,
            with Shift, the last) and let go on the folder tree; once the first file is written. */
        template <typename Editor, typename Manager>
        void exportAll (CorvaneListBox Manager::* unitList, const std::function<int()>& exported)
        {
            ASSERT_NE (waitForScreen<Editor>(), nullptr) << idleText();
            ASSERT_TRUE (chooseMenuItem ("Managers", "Preset manager"));
            auto* manager = waitForScreen<Manager>();
            ASSERT_NE (manager, nullptr);
            auto& list = manager->*unitList;
            auto& tree = *dynamic_cast<juce::FileTreeComponent*> (manager->mBrowser->getDisplayComponent());
            constexpr int last = Manager::numSlots - 1;
            ASSERT_TRUE (waitFor ([&] { return list.isEnabled() && list.mRows.size() > last; }, 10000));

            mouse().click (MouseDriver::rowBody (list, 0));
            mouse().click (MouseDriver::rowBody (list, last), juce::ModifierKeys::shiftModifier);
            ASSERT_EQ (list.getNumSelectedRows(), Manager::numSlots);
            mouse().drag (MouseDriver::rowBody (list, last), MouseDriver::on (tree, { tree.getWidth() / 2, tree.getHeight() - 10 }));
            ASSERT_TRUE (waitFor ([&] { return exported() > 0; }, 10000)) << "the export did not start";
        }
    };

    std::string exportName (const ::testing::TestParamInfo<PresetExport>& info) { return info.param.name; }
}

TEST_P (PresetExportsUnderWindowManager, APullInTheMiddleSaysSoWithoutTakingTheKeys)
{
    const auto& e = GetParam();
    writeReturningUserSettings();
    auto& unit = addUnit (e.model);

    // The Vanta family's unit holds its factory cabinets, as one from the shop does.
    if (e.model == Model::vanta)
        unit.withModel ([] (SimUnitModel& m) { m.fillFactoryCabinets (0, -1); });

    const auto folder = dataDir.getFolder().getChildFile (FileNames::presetsFolderName);
    ASSERT_TRUE (folder.createDirectory());
    const auto exported = [folder] { return folder.getNumberOfChildFiles (juce::File::findFiles, "*.cvn"); };
    const auto slots = e.model == Model::kr404 ? KRPresetManager::numSlots : VantaPresetManager::numSlots;

    opensWithoutTakingTheKeys ([&]
    {
        EXPECT_LT (exported(), slots) << "the export ended before the pull";
        pull (unit);
    }, "Not done:", [&]
    {
        if (e.model == Model::kr404)
            exportAll<KRComponent, KRPresetManager> (&KRPresetManager::mUnitList, exported);
        else
            exportAll<VantaComponent, VantaPresetManager> (&VantaPresetManager::mDeviceList, exported);
    }, e.answeringKey);
}

INSTANTIATE_TEST_SUITE_P (EachFamily, PresetExportsUnderWindowManager, ::testing::ValuesIn (presetExports), exportName);

// A window the user answers (About, a manager's welcome; by Escape or the window manager's close)
// leaves the keys to the program's main window; the user then turns to another program, and half a
// second later the unit is pulled, or a worker has something to say: what the program shows then
// leaves the keys where the user is.
namespace
{
    enum class Answer { escape, altF4, closeButton };
    enum class After { pull, workersMessage };

    struct AnsweredWindow
    {
        const char* name;
        SimUnitModel::Model model;
        /** The menu and item that open it, and its name. */
        const char* menu;
        const char* item;
        const char* window;
        Answer answer;
        After after;
    };

    void PrintTo (const AnsweredWindow& w, std::ostream* os) { *os << w.name; }

    const char* const about = "About";
    const char* const memoryWelcome = "Welcome to the Memory Manager!";

    const AnsweredWindow answeredWindows[] = {
        { "AboutByEscapeThenAPullOrrel",              Model::orrel, "Help",     "About",          about,         Answer::escape,      After::pull },
        { "AboutByTheCloseButtonThenAPullVanta",      Model::vanta, "Help",     "About",          about,         Answer::closeButton, After::pull },
        { "AboutByAltF4ThenAMessageOrrel",            Model::orrel, "Help",     "About",          about,         Answer::altF4,       After::workersMessage },
        { "WelcomeByEscapeThenAPullVanta",            Model::vanta, "Managers", "Memory manager", memoryWelcome, Answer::escape,      After::pull },
        { "WelcomeByAltF4ThenAPullOrrel",             Model::orrel, "Managers", "Memory manager", memoryWelcome, Answer::altF4,       After::pull },
        { "WelcomeByTheCloseButtonThenAMessageVanta", Model::vanta, "Managers", "Memory manager", memoryWelcome, Answer::closeButton, After::workersMessage },
    };

    const juce::String workersText ("An error occured, restart download later.");

    class AnsweredWindowsUnderWindowManager : public WindowKeysUnderWindowManager,
                                              public ::testing::WithParamInterface<AnsweredWindow>
    {
    };

    std::string answeredName (const ::testing::TestParamInfo<AnsweredWindow>& info) { return info.param.name; }
}

TEST_P (AnsweredWindowsUnderWindowManager, WhatFollowsAfterTheUserTurnedToAnotherProgramLeavesThemTheKeys)
{
    const auto& w = GetParam();
    writeSettingsWithMemoryWelcome (juce::String (w.window) == memoryWelcome);
    auto& unit = addUnit (w.model);
    startProgram();
    const auto mainId = windowId (window());
    ASSERT_TRUE (waitForLinkedScreen()) << idleText();
    OtherProgramWindow terminal (besideTheProgram);
    ASSERT_TRUE (terminal.isOpen());

    // The user works in the program, beside the other program's window, which took the keys as
    // it came up: the program's window is brought back through the window manager.
    ASSERT_TRUE (waitFor ([&] { return terminal.isViewable(); }));
    ASSERT_TRUE (DisplayHand::activate (mainId));
    ASSERT_TRUE (waitFor ([&] { return focusedWindow() == mainId; })) << "the keys are on " << focusedWindow();

    ASSERT_TRUE (chooseMenuItem (w.menu, w.item));
    juce::Component::SafePointer<juce::Component> opened;
    ASSERT_TRUE (waitFor ([&]
    {
        opened = findWindow (w.window);
        return opened != nullptr && focusedWindow() == windowId (*opened);
    })) << "the window never had the keys";

    const auto openedId = windowId (*opened);

    switch (w.answer)
    {
        case Answer::escape:      ASSERT_TRUE (pressKeysOnDisplay ("Escape")); break;
        case Answer::altF4:       ASSERT_TRUE (pressKeysOnDisplay ("alt+F4")); break;
        case Answer::closeButton: ASSERT_TRUE (askWindowToClose (openedId)); break;
    }

    ASSERT_TRUE (waitFor ([&] { return opened == nullptr || ! opened->isShowing(); })) << "the answer did not close the window";
    EXPECT_TRUE (waitFor ([&] { return focusedWindow() == mainId; })) << "the keys went to " << focusedWindow();

    turnTo (terminal);
    ASSERT_FALSE (HasFatalFailure());
    const auto turnedAt = juce::Time::getMillisecondCounter();

    struct Seen
    {
        bool keysStayed = false;
        unsigned long keysOn = 0;
    } seen;

    std::unique_ptr<MouseDriver::TickCounter> ticks;

    // A worker's message runs its own loop: the user's hand acts from inside it.
    UserScript user;
    user.waitUntil ("half a second", [&] { return juce::Time::getMillisecondCounter() - turnedAt >= 500; })
        .then (w.after == After::pull ? "the unit pulled" : "a worker's message", [&]
        {
            if (w.after == After::pull)
            {
                pull (unit);
                return;
            }

            std::thread worker ([] { getNotifier().showMessage ("Download error", workersText); });
            worker.join();
        })
        .waitUntil ("what follows, on the screen", [&]
        {
            if (w.after == After::pull)
                return idleText() == "Waiting for connection...";

            auto* top = topModalWindow();
            return top != nullptr && topText().contains (workersText) && DisplayQueries::topMostOf ({ windowId (*top) }) != 0;
        })
        .then ("the program's ticks counted", [&] { ticks = std::make_unique<MouseDriver::TickCounter> (100); })
        .waitUntil ("the program's ticks", [&] { return ticks->fired >= 10; })
        .then ("a look at the display, then a line typed", [&]
        {
            seen.keysStayed = terminal.hasKeys();
            seen.keysOn = focusedWindow();
            typeOnDisplay ("echo hi");
            pressKeysOnDisplay ("Return");
        })
        .waitUntil ("the line in the other program", [&] { return terminal.typed() == "echo hi\n"; })
        .then ("the message closed", [&]
        {
            if (w.after == After::workersMessage)
                clickButton (*topModalWindow(), "Close");
        })
        .waitUntil ("no window left", [] { return topModalWindow() == nullptr; });
    user.start (60000);
    EXPECT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor() << "; typed: " << terminal.typed();

    EXPECT_TRUE (seen.keysStayed) << "the keys went to " << seen.keysOn << ", the main window is " << mainId;
}

INSTANTIATE_TEST_SUITE_P (EachWay, AnsweredWindowsUnderWindowManager, ::testing::ValuesIn (answeredWindows), answeredName);

// Two windows open aside while the user types in another program, a download's error over the
// update offer; the user comes to the one on top and answers each with Escape: the keys go to the
// program's window then on top each time, never back to the other program.
TEST_F (WindowKeysUnderWindowManager, TwoWindowsShownAsideAreAnsweredInTurnWithTheKeysOnTheOneOnTop)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    writeSettingsLookingForUpdates (true);
    startProgram();
    const auto mainId = windowId (window());
    OtherProgramWindow terminal (besideTheProgram);
    turnTo (terminal);
    ASSERT_FALSE (HasFatalFailure());

    // On the screen: mapped, its frame drawn.
    const auto onTopSaying = [] (const juce::String& text)
    {
        auto* top = topModalWindow();
        return top != nullptr && topText().contains (text) && DisplayQueries::topMostOf ({ windowId (*top) }) != 0 ? top : nullptr;
    };

    juce::Component::SafePointer<juce::Component> offer, error;
    unsigned long offerId = 0, errorId = 0;
    std::unique_ptr<MouseDriver::TickCounter> ticks;

    struct Seen
    {
        bool keysStayed = false, offerMarked = false, errorMarked = false, errorOnTop = false;
        unsigned long keysOn = 0;
    } seen;

    // The windows run their own loops: the user's hand acts from inside them.
    UserScript user;
    user.waitUntil ("the offer on the screen", [&] { return (offer = onTopSaying (programOffer)) != nullptr; })
        .then ("a download's error", []
        {
            std::thread worker ([] { getNotifier().showMessage ("Download error", "An error occured, restart download later."); });
            worker.join();
        })
        .waitUntil ("the error on the screen", [&] { return (error = onTopSaying ("An error occured")) != nullptr; })
        .then ("the program's ticks counted", [&]
        {
            offerId = windowId (*offer);
            errorId = windowId (*error);
            ticks = std::make_unique<MouseDriver::TickCounter> (100);
        })
        .waitUntil ("the program's ticks", [&] { return ticks->fired >= 10; })
        .then ("a look at the display, then a click into the error's text", [&]
        {
            seen.keysStayed = terminal.hasKeys();
            seen.keysOn = focusedWindow();
            seen.offerMarked = DisplayQueries::hasUrgencyHint (offerId);
            seen.errorMarked = DisplayQueries::hasUrgencyHint (errorId);
            seen.errorOnTop = DisplayQueries::topMostOf ({ offerId, errorId, mainId }) == errorId;

            auto* text = findChild (*error, [] (juce::Component& c)
            {
                auto* label = dynamic_cast<juce::Label*> (&c);
                return label != nullptr && label->getText().contains ("An error occured");
            });
            const auto at = text != nullptr ? text->getScreenBounds().getCentre() : error->getScreenBounds().getCentre();
            clickOnDisplay (at.x, at.y);
        })
        .waitUntil ("the keys on the error", [&] { return focusedWindow() == errorId; })
        .then ("Escape", [] { pressKeysOnDisplay ("Escape"); })
        .waitUntil ("the error answered", [&] { return error == nullptr || ! error->isShowing(); })
        .waitUntil ("the keys on the offer, still on top and waiting for its answer", [&]
        {
            return focusedWindow() == offerId && offer != nullptr && offer->isCurrentlyModal (false);
        })
        .waitUntil ("the offer no longer marked", [&] { return ! DisplayQueries::hasUrgencyHint (offerId); })
        .then ("Escape", [] { pressKeysOnDisplay ("Escape"); })
        .waitUntil ("the offer answered", [&] { return offer == nullptr || ! offer->isShowing(); })
        // The firmware's offer follows the program's: the keys stay with the program either way.
        .waitUntil ("the keys on the program's window on top", [&]
        {
            auto* top = topModalWindow();
            return focusedWindow() == (top != nullptr ? windowId (*top) : mainId);
        });
    user.start (60000);
    addUnit (Model::vanta);
    EXPECT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor() << "; the keys are on " << focusedWindow()
                                << ", the offer is " << offerId << ", the error " << errorId << ", the main window " << mainId;

    EXPECT_TRUE (seen.keysStayed) << "the keys went to " << seen.keysOn;
    EXPECT_TRUE (seen.offerMarked);
    EXPECT_TRUE (seen.errorMarked);
    EXPECT_TRUE (seen.errorOnTop);
    EXPECT_EQ (terminal.typed(), juce::String());
}

// After a Vanta's firmware update its window's "Go to the Preset Manager" opens the manager with
// its welcome, while the program's own update waits to be offered: whatever shows, the window on
// top holds the keys, and Escape answers that one, one window at a time.
TEST_F (WindowKeysUnderWindowManager, AfterAFirmwareUpdateTheWindowOnTopIsTheOneTheKeysAnswer)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    writeSettingsLookingForUpdates (false);
    addUnit (Model::vanta, [] (SimUnitModel::Settings& s)
    {
        s.firmwareMajor = 2;
        s.firmwareMinor = 20;
    });
    startProgram();

    // The firmware the update writes, on the computer already: the service's own, as the
    // program writes only a package equal to the one the service's list names.
    auto& c = *MainTraitement::getInstance();
    ASSERT_TRUE (c.mBinariesFolder.createDirectory());
    ASSERT_TRUE (TestDataDir::fixture ("web").getChildFile ("veldmark_data/rmp/firmware/Vanta_3_25.kfu")
                     .copyFileTo (c.mBinariesFolder.getChildFile ("Vanta_3_25.kfu")));

    const auto backupAt = [&c] (int step)
    {
        return dynamic_cast<BackupAndMigrateStep1Window*> (topModalWindow()) != nullptr && c.mMigrationStep.load() == step;
    };

    UserScript user;
    user.waitUntil ("the backup offer", [&] { return backupAt (0); })
        .then ("Update", [] { clickButton (*topModalWindow(), "Update"); })
        .waitUntil ("up to date", [&] { return backupAt (9); })
        .then ("Go to the Preset Manager", [] { clickButton (*topModalWindow(), "Go to the Preset Manager"); })
        .waitUntil ("the preset manager's welcome", [] { return findWindow ("Welcome to the Preset Manager!") != nullptr; });
    // The presets saved and checked and the firmware written take minutes on a busy machine.
    user.start (540000);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    juce::StringArray answered;

    for (int round = 0; round < 4; ++round)
    {
        // The program's ticks decide what else opens; the windows come forward meanwhile.
        ASSERT_TRUE (MouseDriver::letTicksPass (100, 30));
        const auto shown = otherWindowsShowing();

        if (shown.isEmpty())
            break;

        std::vector<unsigned long> ids;

        for (auto* w : shown)
            ids.push_back (windowId (*w));

        auto* top = topModalWindow();
        ASSERT_NE (top, nullptr);
        SCOPED_TRACE (top->getName());
        const auto topId = windowId (*top);
        EXPECT_EQ (DisplayQueries::topMostOf (ids), topId) << "the one the keys answer is under another of " << namesOf (shown);
        EXPECT_EQ (DisplayQueries::focusedWindow(), topId) << "the keys are not on the window on top";

        juce::Component::SafePointer<juce::Component> safeTop (top);
        answered.add (top->getName());
        ASSERT_TRUE (pressKeysOnDisplay ("Escape"));
        ASSERT_TRUE (waitFor ([&] { return safeTop == nullptr || ! safeTop->isShowing(); }))
            << "Escape did not answer the window on top; showing before: " << namesOf (shown) << ", after: "
            << namesOf (otherWindowsShowing()) << ", on top: " << (topModalWindow() != nullptr ? topModalWindow()->getName() : "none");
    }

    EXPECT_TRUE (otherWindowsShowing().isEmpty());
    EXPECT_TRUE (answered.contains ("Welcome to the Preset Manager!")) << answered.joinIntoString (", ");
    EXPECT_TRUE (answered.contains ("Update Window")) << answered.joinIntoString (", ");
}

// Two windows that open at once, neither waiting for the other's answer (a screen's welcome as
// an offer opens): the later one comes above with the keys, and each Escape answers the window
// on top, in the reverse order of their opening.
TEST_F (WindowKeysUnderWindowManager, AWindowOpenedWhileAnotherIsUpComesAboveItWithTheKeys)
{
    writeReturningUserSettings();
    startProgram();

    // The second opens while the first is still on its way to the front.
    auto first = openMessage ("First");
    auto second = openMessage ("Second");
    const std::vector<unsigned long> ids { windowId (*first), windowId (*second), windowId (window()) };

    for (auto* expected : { second.get(), first.get() })
    {
        SCOPED_TRACE (expected->getName());
        const auto id = windowId (*expected);
        EXPECT_TRUE (waitFor ([&] { return DisplayQueries::focusedWindow() == id; })) << "the keys are on " << DisplayQueries::focusedWindow();
        EXPECT_TRUE (waitFor ([&] { return DisplayQueries::topMostOf (ids) == id; })) << "another window is above the one with the keys: " << DisplayQueries::topMostOf (ids) << " at " << juce::Time::getMillisecondCounter();
        ASSERT_TRUE (pressKeysOnDisplay ("Escape"));
        EXPECT_TRUE (waitFor ([&] { return ! expected->isCurrentlyModal (false); })) << "Escape did not answer the window on top";
    }
}

// Two windows up, one above the other; the user clicks the main window beside them: the one on top
// comes back above the other with the keys, and the one beneath stays beneath.
TEST_F (WindowKeysUnderWindowManager, AClickOnTheMainWindowUnderTwoWindowsBringsTheTopOneBackAboveWithTheKeys)
{
    writeReturningUserSettings();
    startProgram();
    const auto mainId = windowId (window());

    auto first = openMessage ("First");
    ASSERT_TRUE (waitFor ([&] { return DisplayQueries::focusedWindow() == windowId (*first); }));
    auto second = openMessage ("Second");
    const auto firstId = windowId (*first), secondId = windowId (*second);
    const std::vector<unsigned long> ids { firstId, secondId, mainId };
    ASSERT_TRUE (waitFor ([&] { return DisplayQueries::focusedWindow() == secondId && DisplayQueries::topMostOf (ids) == secondId; }))
        << "the keys are on " << DisplayQueries::focusedWindow() << ", on top is " << DisplayQueries::topMostOf (ids);

    const auto mainArea = window().getScreenBounds();
    ASSERT_TRUE (clickOnDisplay (mainArea.getX() + 20, mainArea.getCentreY()));
    EXPECT_TRUE (waitFor ([&] { return DisplayQueries::focusedWindow() == secondId; })) << "the keys are on " << DisplayQueries::focusedWindow();
    EXPECT_TRUE (waitFor ([&] { return DisplayQueries::topMostOf (ids) == secondId; }))
        << "on top is " << DisplayQueries::topMostOf (ids) << "; the first is " << firstId << ", the main window " << mainId;
    EXPECT_TRUE (MouseDriver::letTicksPass (100, 5));
    EXPECT_EQ (DisplayQueries::topMostOf (ids), secondId);
}
