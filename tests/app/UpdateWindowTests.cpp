// The update window: each mode's texts, its buttons' effects on the offered items,
// the downloads it follows, and the way it leads a unit to its update mode.
#include "app/ShellFixture.h"

#include "app/ShellWindows.h"
#include "app/UpdateWindow.h"
#include "device/FirmwarePackages.h"
#include "ui/BrowserLauncher.h"
#include "ui/DialogRunner.h"
#include "support/MouseDriver.h"
#include "web/DownloadUpdateThread.h"
#include "support/StandInServer.h"

namespace
{
    // Stands in for the system's browser in two ways of failing: `works` false makes open() refuse
    // at once, while `givesUp` lets open() succeed and reports the failure when
    // hasLastLaunchFailed() is asked later.
    class RecordingLauncher final : public BrowserLauncher
    {
    public:
        // The address is recorded whatever the answer, so refused launches count in `opened` too.
        bool open (const juce::URL& url) override { opened.add (url.toString (false)); return works; }
        bool hasLastLaunchFailed() override { return givesUp; }
        juce::StringArray opened;
        bool works = true;
        /** Takes the page, then gives up: no program behind it opens it. */
        bool givesUp = false;
    };

    // Drives one window by hand: open() shows it without a loop of its own, press() and
    // tickUntil() stand for the user and the timer, and exitCode tells whether it has closed. The
    // offered items belong to the shared download thread object, not to the test, so both SetUp
    // and TearDown reset them.
    class UpdateWindowTest : public ShellFixture
    {
    protected:
        void SetUp() override
        {
            ShellFixture::SetUp();
            resetItems();
            auto& updates = getDownloadUpdateThread();
            // Held while the items are filled, as the download thread works with the same items.
            // The versions set here are the ones the expected texts quote, 3.3.0 and 3.25; file,
            // address and sums keep their defaults until a test needs them.
            const juce::ScopedLock sl (updates.itemLock);
            updates.programItem.kind = DownloadItem::program;
            updates.programItem.version = "3.3.0";
            updates.programItem.description = "Faster lists";
            updates.programItem.state = DownloadItem::newerAvailable;
            updates.firmwareItems[0].kind = DownloadItem::firmware;
            updates.firmwareItems[0].version = "3.25";
            updates.firmwareItems[0].state = DownloadItem::newerAvailable;
            BrowserLauncher::setInstance (&launcher);
        }

        void TearDown() override
        {
            // The window's modal end reaches its callback on the next messages: within this test.
            window.reset();
            // The callback given in open() writes to this object's exitCode, so it has to run
            // while the object still exists.
            pump();
            getDownloadUpdateThread().stopThread (5000);
            resetItems();
            standIn.stop();
            // The launcher is a member of this test and dies with it, so its registration is
            // withdrawn first.
            BrowserLauncher::setInstance (nullptr);
            // Answers left over by a test that failed early would otherwise be given to the next
            // test's messages.
            DialogRunner::clearScript();
            ShellFixture::TearDown();
        }

        // Puts the shared items and the progress back to their defaults. It takes itemLock itself,
        // so callers need not hold it.
        static void resetItems()
        {
            auto& updates = getDownloadUpdateThread();
            const juce::ScopedLock sl (updates.itemLock);
            updates.programItem = {};
            updates.firmwareItems = {};
            updates.cabinetItems.clear();
            updates.mProgress = 0.0f;
        }

        /** The window, modal, its exit code recorded once it closes. */
        UpdateWindow& open (int mode, bool withSwitch = true)
        {
            // A window replaced here reports its end before the next one opens.
            window.reset();
            pump();
            window = std::make_unique<UpdateWindow> (mode, withSwitch);
            window->setVisible (true);
            // Set after the pump above, since the end of a replaced window writes the same field.
            // -1 means "still open"; the closings tested here give 0 or 1.
            exitCode = -1;
            // Returns at once and reports the end through the callback. The last argument keeps
            // the window from being deleted when dismissed: `window` owns it, and the reference
            // returned stays good after it closes.
            window->enterModalState (false, juce::ModalCallbackFunction::create ([this] (int code) { exitCode = code; }), false);
            return *window;
        }

        // Calls the window's handler directly, without a mouse or a check that the button is
        // enabled or visible. The pump then delivers a modal end, so exitCode can be read right
        // after the call.
        void press (juce::Button& button)
        {
            window->buttonClicked (&button);
            pump();
        }

        /** Timer ticks and messages until the window has closed or the condition holds. */
        template <typename Condition>
        bool tickUntil (Condition condition, int timeoutMs = 15000)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (juce::Time::getMillisecondCounter() < end)
            {
                // The tick is called by hand, so progress does not depend on the window's own
                // timer running.
                window->timerCallback();
                MouseDriver::pump (10);

                // Checked after the tick, so even a condition that held beforehand costs one tick.
                if (condition())
                    return true;
            }

            // Time ran out. For a caller showing that nothing happens, as with the 200 ms wait in
            // the KR test, this is the result wanted.
            return false;
        }

        /** Answers the window's "Firmware update" question with a click of the mouse. */
        bool answerQuestion (bool ok)
        {
            // The null check comes first because the rest uses the window. The wait is needed
            // because a mouse click, unlike press(), has to land on a window that is showing and
            // has a native peer.
            if (window == nullptr || ! window->isAskingToProceed()
                || ! MouseDriver::waitFor ([this] { return window->isShowing() && window->getPeer() != nullptr; }))
                return false;

            MouseDriver hand (*window);
            // The question has no buttons of its own: the action button serves as OK and the later
            // button as Cancel.
            auto& button = ok ? window->mActionButton : window->mLaterButton;
            hand.click (MouseDriver::on (button, button.getLocalBounds().getCentre()));
            pump();
            return true;
        }

        void startStandIn()
        {
            ASSERT_TRUE (standIn.start (TestDataDir::fixture ("web"), 2000));
            standIn.pointWebAddresses();
        }

        /** The stand-in's Vanta package as the update list describes it. */
        void offerStandInFirmware()
        {
            const auto source = TestDataDir::fixture ("web/veldmark_data/rmp/firmware/Vanta_3_25.kfu");
            int s1 = 0, s2 = 0;
            DownloadUpdateThread::computeFileSums (source, s1, s2);
            auto& updates = getDownloadUpdateThread();
            const juce::ScopedLock sl (updates.itemLock);
            auto& item = updates.firmwareItems[0];
            item.url = juce::URL (standIn->getBaseUrl() + "veldmark_data/rmp/firmware/Vanta_3_25.kfu");
            // The download's destination; the tests look for the finished or discarded file under
            // this same name.
            item.file = controller().mBinariesFolder.getChildFile ("Vanta_3_25.kfu");
            item.size = (int) source.getSize();
            item.sum1 = s1;
            item.sum2 = s2;
        }

        RecordingLauncher launcher;
        std::unique_ptr<UpdateWindow> window;
        StandInServer standIn;
        int exitCode = -1;
    };
}

TEST_F (UpdateWindowTest, EachModeShowsItsTextsAndButtons)
{
    // The package's version differs from the offered 3.25 to show which one mode 4 quotes. Its
    // minor number is written with two digits: 3 and 5 give "3.05".
    controller().mPackageFirmwareMajor = 3;
    controller().mPackageFirmwareMinor = 5;

    struct Case
    {
        int mode;
        const char* title;
        const char* message;      // the start of the message
        const char* action;       // empty: hidden
        const char* later;
        bool changeLog;
        bool startupSwitch;
    };

    // Mode 4 is the one case without the startup switch, and mode 5 the one without an action, as
    // it has nothing to offer.
    const Case cases[] = {
        { 0, "Corvane Duzude update", "The new 3.3.0 Corvane Duzude is available for download.", "Download", "Later", true, true },
        { 1, "Corvane Duzude update", "The 3.3.0 Corvane Duzude is available on your computer:", "Open Folder", "Later", true, true },
        { 2, "Corvane firmware update", "The new 3.25 firmware version is available for download.", "Download", "Later", true, true },
        { 3, "Corvane firmware update", "The new 3.25 firmware version is available on your computer.", "Install", "Later", false, true },
        { 4, "Corvane firmware update", "The new 3.05 firmware version is available on your computer and is required to run this version of the Corvane Duzude.",
          "Install", "Later", false, false },
        { 5, "Corvane Duzude update", "No update available.", "", "OK", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        UpdateWindow w (c.mode, c.mode != 4);
        EXPECT_EQ (w.mTitleLabel.getText(), c.title);
        // Only the start is compared, since a message may go on with details such as a path.
        EXPECT_TRUE (w.mMessageLabel.getText().startsWith (c.message)) << w.mMessageLabel.getText();
        EXPECT_EQ (w.mActionButton.isVisible(), juce::String (c.action).isNotEmpty());

        if (w.mActionButton.isVisible())
        {
            EXPECT_EQ (w.mActionButton.getButtonText(), c.action);
        }

        EXPECT_EQ (w.mLaterButton.getButtonText(), c.later);
        EXPECT_EQ (w.mChangeLogEditor.isVisible(), c.changeLog);
        // A missing switch is not created at all, rather than hidden.
        EXPECT_EQ (w.mStartupToggle != nullptr, c.startupSwitch);
        // Mode 4 differs in its texts and switch, then carries on as mode 3, the plain install.
        EXPECT_EQ (w.mMode, c.mode == 4 ? 3 : c.mode);
    }

    UpdateWindow nothingNew (5, true);
    // With the action button hidden, the remaining button has a place of its own.
    EXPECT_EQ (nothingNew.mLaterButton.getBounds().getPosition(), juce::Point<int> (255, 270));
}

TEST_F (UpdateWindowTest, LaterDeclinesTheOfferedItemAndSavesAChangedSwitchOnly)
{
    struct Case { int mode; bool programDeclined; bool firmwareDeclined; };

    for (const auto c : { Case { 0, true, false }, Case { 1, true, false }, Case { 2, false, true },
                          Case { 4, false, true }, Case { 5, false, false } })
    {
        SCOPED_TRACE (c.mode);
        auto& updates = getDownloadUpdateThread();
        // Set anew each round, because the round before may have declined them; the settings file
        // goes too, so that one found afterwards could only come from this round.
        updates.programItem.state = DownloadItem::newerAvailable;
        updates.firmwareItems[0].state = DownloadItem::newerAvailable;
        controller().getConfigFile().deleteFile();

        auto& w = open (c.mode, c.mode != 4);
        press (w.mLaterButton);
        EXPECT_EQ (exitCode, 0);
        // Compared with a flag for each item, so the item not on offer is checked as well: mode 0
        // must decline the program and leave the firmware alone, and mode 5 must decline neither.
        EXPECT_EQ (updates.programItem.state == DownloadItem::declined, c.programDeclined);
        EXPECT_EQ (updates.firmwareItems[0].state == DownloadItem::declined, c.firmwareDeclined);
        // An unchanged switch writes nothing.
        EXPECT_FALSE (controller().getConfigFile().existsAsFile());
    }

    // Starts at 1, so that the 0 found below can only come from the switch.
    controller().mUpdateAlert = 1;
    auto& w = open (5);
    // No click is reported to the window, so the change has to be picked up when Later is pressed.
    w.mStartupToggle->setToggleState (false, juce::dontSendNotification);
    press (w.mLaterButton);
    EXPECT_EQ (controller().mUpdateAlert, 0);
    EXPECT_TRUE (controller().getConfigFile().loadFileAsString().contains ("UpdateAlert"));
}

// The folder refused at once or given up a moment later: the window stays and a message says
// where the installer is. Opened, the window closes.
TEST_F (UpdateWindowTest, ProgramOnTheComputerOpensItsFolderOrSaysWhereItIs)
{
    // Just a path, with no file written here: what gets opened is the folder holding it.
    const auto installer = controller().mBinariesFolder.getChildFile ("CorvaneDuzude-3.3.0.run");
    getDownloadUpdateThread().programItem.file = installer;

    const struct { const char* name; bool works, givesUp; } failures[] = {
        { "refused at once", false, false },
        { "given up later", true, true },
    };

    for (const auto& f : failures)
    {
        SCOPED_TRACE (f.name);
        launcher.works = f.works;
        launcher.givesUp = f.givesUp;
        juce::String said;
        // One answer is queued for the one message expected: it notes the name and text, then
        // answers 0.
        DialogRunner::script ({ [&said] (juce::Component& message) { said = message.getName() + ": " + ShellWindows::getMessageText (message); }, 0 });
        auto& w = open (1);
        press (w.mActionButton);
        // A launch given up later is noticed on a timer tick, not during the press, hence the
        // ticking.
        EXPECT_TRUE (tickUntil ([&] { return said.isNotEmpty(); }, 3000));
        EXPECT_EQ (said, "Installer Folder: " + juce::String (UpdateWindow::folderNotOpenedText) + "\n" + installer.getFullPathName());
        EXPECT_EQ (exitCode, -1);
        EXPECT_TRUE (w.mErrorLabel.getText().contains (controller().mBinariesFolder.getFullPathName())) << w.mErrorLabel.getText();
        EXPECT_TRUE (w.mActionButton.isEnabled());
        // The user has not reached the installer yet, so the offer must stay open.
        EXPECT_EQ (getDownloadUpdateThread().programItem.state, DownloadItem::newerAvailable);
    }

    launcher.works = true;
    launcher.givesUp = false;
    auto& w = open (1);
    press (w.mActionButton);
    EXPECT_TRUE (tickUntil ([this] { return exitCode != -1; }, 3000));
    EXPECT_EQ (exitCode, 0);
    // The two failed rounds recorded their address as well, so this launch is the third, at index
    // 2.
    ASSERT_EQ (launcher.opened.size(), 3);
    EXPECT_EQ (launcher.opened[2], juce::URL (controller().mBinariesFolder).toString (false));
    // Opening the folder settles the offer just as Later does.
    EXPECT_EQ (getDownloadUpdateThread().programItem.state, DownloadItem::declined);
    // Both queued answers were used, one for each failure; the successful round queued none.
    EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);
}

TEST_F (UpdateWindowTest, FirmwareDownloadEndsWithTheWindowAskingItsQuestion)
{
    startStandIn();
    connect ({ 3, "V1", "Rig", 2, 3, 20 });
    offerStandInFirmware();

    auto& w = open (2);
    press (w.mActionButton);
    ASSERT_TRUE (tickUntil ([&] { return w.isAskingToProceed(); })) << w.mErrorLabel.getText().toStdString();

    // The one window asks, and nothing else is modal.
    EXPECT_EQ (w.mTitleLabel.getText(), "Firmware update");
    EXPECT_EQ (w.mMessageLabel.getText(), "Firmware update : Do you want to proceed ?");
    EXPECT_EQ (w.mLaterButton.getButtonText(), "Cancel");
    EXPECT_EQ (w.mActionButton.getButtonText(), "OK");
    EXPECT_TRUE (w.mActionButton.isEnabled());
    EXPECT_FALSE (w.mChangeLogEditor.isVisible());
    // The one counted is the update window itself, so the question did not open a second dialog.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
    EXPECT_EQ (getDownloadUpdateThread().getFirmwareItem (0).state.load(), DownloadItem::verified);
    EXPECT_TRUE (controller().mBinariesFolder.getChildFile ("Vanta_3_25.kfu")
                     .hasIdenticalContentTo (TestDataDir::fixture ("web/veldmark_data/rmp/firmware/Vanta_3_25.kfu")));

    // OK with the unit not linked: nothing is sent, and the firmware stays ready to install.
    ASSERT_TRUE (answerQuestion (true));
    EXPECT_FALSE (w.isAskingToProceed());
    EXPECT_EQ (exitCode, -1);
    EXPECT_EQ (controller().mFirmwareUpdateStart.load(), 0);
    EXPECT_TRUE (w.mErrorLabel.getText().contains ("not connected")) << w.mErrorLabel.getText();
    // The window was opened in mode 2 but now shows mode 3's texts: the file is verified, so the
    // next press installs instead of downloading again.
    EXPECT_EQ (w.mMessageLabel.getText(), "The new 3.25 firmware version is available on your computer.");
    EXPECT_EQ (w.mActionButton.getButtonText(), "Install");
    EXPECT_EQ (w.mLaterButton.getButtonText(), "Later");
    EXPECT_TRUE (w.mActionButton.isEnabled());
}

TEST_F (UpdateWindowTest, BadSumsShowTheErrorAndARetryWorks)
{
    startStandIn();
    connect ({ 3, "V1", "Rig", 2, 3, 20 });
    offerStandInFirmware();
    const auto good = getDownloadUpdateThread().getFirmwareItem (0).sum1;
    // Off by one but kept within a byte: 17 becomes 18, and 255 wraps to 0. Size and second sum
    // stay right, so this sum alone causes the refusal.
    getDownloadUpdateThread().firmwareItems[0].sum1 = (good + 1) & 255;

    auto& w = open (2);
    press (w.mActionButton);
    ASSERT_TRUE (tickUntil ([&] { return w.mErrorLabel.getText().isNotEmpty(); }));
    EXPECT_EQ (w.mErrorLabel.getText(), "Firmware download error. Please try again or contact support at "
                                        + juce::String (UpdateWindow::supportUrl));
    EXPECT_TRUE (w.mActionButton.isEnabled());
    EXPECT_FALSE (w.mProgressBar->isVisible());
    // A file that fails its check is not left behind, where it could be taken for a good one.
    EXPECT_FALSE (controller().mBinariesFolder.getChildFile ("Vanta_3_25.kfu").existsAsFile());

    // Cancel this time: the item is declined, and the window still closes with 1.
    getDownloadUpdateThread().firmwareItems[0].sum1 = good;
    press (w.mActionButton);
    // The old error goes at the press, before the new download has ended, so it cannot be mistaken
    // for the retry's result.
    EXPECT_TRUE (w.mErrorLabel.getText().isEmpty());
    ASSERT_TRUE (tickUntil ([&] { return w.isAskingToProceed(); }));
    ASSERT_TRUE (answerQuestion (false));
    EXPECT_EQ (exitCode, 1);
    EXPECT_EQ (getDownloadUpdateThread().firmwareItems[0].state, DownloadItem::declined);
    EXPECT_EQ (controller().mFirmwareUpdateStart.load(), 0);
}

// Size and sums match here, so the download itself succeeds; the refusal comes from comparing the
// file's header with the connected unit.
TEST_F (UpdateWindowTest, AFirmwareTheUnitCouldNotTakeIsRefusedBeforeAnyQuestion)
{
    startStandIn();
    connect ({ 4, "D1", "Rig", 2, 3, 20 });

    // The service offers the D.X.R. a file whose header names the Vanta.
    offerStandInFirmware();
    auto& w = open (2);
    press (w.mActionButton);
    ASSERT_TRUE (tickUntil ([&] { return w.mErrorLabel.getText().isNotEmpty(); }));

    EXPECT_FALSE (w.isAskingToProceed());
    EXPECT_TRUE (w.mErrorLabel.getText().startsWith ("The firmware file is not made for this unit.")) << w.mErrorLabel.getText();
    // The item ends as failed although its bytes arrived intact, and the window stays open with
    // its button enabled.
    EXPECT_EQ (getDownloadUpdateThread().getFirmwareItem (0).state.load(), DownloadItem::failed);
    EXPECT_TRUE (w.mActionButton.isEnabled());
    EXPECT_EQ (exitCode, -1);
    EXPECT_EQ (controller().mFirmwareUpdateStart.load(), 0);
}

// This family is updated in a special start-up mode, so Install shows how to restart the unit and
// then waits, closing by itself once the unit reports that mode.
TEST_F (UpdateWindowTest, KRFamilyInstallWaitsForTheUnitInItsUpdateMode)
{
    connect ({ 1, "K1", "Rig", 2, 3, 20 });

    // The pair the screen will write is on the computer: it is read before the user is asked to restart.
    const auto binaries = controller().mBinariesFolder;
    ASSERT_TRUE (binaries.createDirectory());
    // Both halves of the pair must be there, named after the offered 3.25. Their content is mere
    // filler, which is enough to reach the restart screen.
    ASSERT_TRUE (binaries.getChildFile ("Corvane_KR404_v3_25.kfa").replaceWithText ("first image"));
    ASSERT_TRUE (binaries.getChildFile ("Corvane_KR404_v3_25.kfb").replaceWithText ("second image"));

    auto& w = open (3);
    press (w.mActionButton);

    EXPECT_EQ (w.mMessageLabel.getText(), UpdateWindow::programText);
    EXPECT_TRUE (w.mRebootImage.isVisible());
    EXPECT_FALSE (w.mActionButton.isVisible());
    EXPECT_EQ (w.mLaterButton.getBounds().getPosition(), juce::Point<int> (255, 280));

    // Still in its normal mode: the window waits.
    EXPECT_FALSE (tickUntil ([this] { return exitCode != -1; }, 200));

    // The same unit comes back with one field changed, the fourth, from 2 to 1: that is its update
    // mode, and what the window has been waiting for.
    connect ({ 1, "K1", "Rig", 1, 3, 20 });
    ASSERT_TRUE (tickUntil ([this] { return exitCode != -1; }));
    EXPECT_EQ (exitCode, 1);
    // An exit code of 1 also follows a cancelled question; the start flag tells them apart, being
    // 1 here and 0 after Cancel.
    EXPECT_EQ (controller().mFirmwareUpdateStart.load(), 1);
}
