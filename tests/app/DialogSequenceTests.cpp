// The shell's non-blocking windows: one at a time, their chains and exit codes.
#include "app/ShellFixture.h"

#include "app/ShellWindows.h"
#include "support/RecordingNotifier.h"
#include "ui/CheckInternetWindow.h"
#include "ui/VeldmarkMessageWindow.h"

#include <thread>

namespace
{
    // Drives the shell's dialogs without a user: a test opens one by code, or lets a supervisor
    // tick open it, then ends its modal state with the exit code a button would give and checks
    // what follows. Ending a dialog only posts its callback, so the next step of a chain shows
    // after the message queue is pumped, while a tick runs the supervisor that updates, opens or
    // ends windows from the controller's and connect thread's state. Both are shared state that
    // tests set directly, so the order of set, tick and pump decides what each check sees.
    class Dialogs : public ShellFixture
    {
    protected:
        /** Ends the open dialog as its button would and lets its callback run. */
        void answer (int exitCode)
        {
            // The asserts here return from this helper only, not from the test that called it, so
            // a test carries on after a failure here.
            auto* dialog = main->getOpenDialog();
            ASSERT_NE (dialog, nullptr);
            ASSERT_TRUE (dialog->isCurrentlyModal());
            dialog->exitModalState (exitCode);
            pump();
        }

        /** The title the open dialog shows. */
        juce::String openTitle() const
        {
            auto* dialog = main->getOpenDialog();

            if (dialog == nullptr)
                return "(none)";

            // These windows keep their visible title in a label of their own, so that label is
            // read first; the component's name is only the fallback for other window types.
            if (auto* check = dynamic_cast<CheckInternetWindow*> (dialog))
                return check->mTitleLabel.getText();

            if (auto* message = dynamic_cast<VeldmarkMessageWindow*> (dialog))
                return message->mTitleLabel.getText();

            return dialog->getName();
        }
    };
}

TEST_F (Dialogs, FactoryResetChainWithBackAndCancel)
{
    connect ({ 3, "V1", "Rig" });
    controller().mAccount.login = "me@example.com";

    main->showDialog (17);
    EXPECT_EQ (main->getLastDialogCode(), 17);
    // The unit is named by its family and its own name: type 3 with the name "Rig" gives "Corvane
    // Vanta - Rig".
    EXPECT_TRUE (ShellWindows::getMessageText (*main->getOpenDialog()).contains ("Corvane Vanta - Rig"));

    answer (1);
    EXPECT_EQ (main->getLastDialogCode(), 18);

    // "< Back" returns to the first window, "Cancel" there ends the chain.
    answer (0);
    EXPECT_EQ (main->getLastDialogCode(), 17);
    answer (0);
    EXPECT_EQ (main->getOpenDialog(), nullptr);
    EXPECT_EQ (controller().mChainRunning.load(), 0);

    // Declining in the confirmation ends it too.
    main->showDialog (17);
    answer (1);
    // The confirmation tells two refusals apart: 0 goes back to window 17, as above, while 2 ends
    // the chain.
    answer (2);
    EXPECT_EQ (main->getOpenDialog(), nullptr);
    EXPECT_EQ (controller().mChainRunning.load(), 0);
}

TEST_F (Dialogs, FactoryResetProgressFollowsTheOperationToItsEnd)
{
    connect ({ 3, "V1", "Rig" });
    tick();
    main->showDialog (17);
    answer (1);
    // The first 1 leads from 17 to the confirmation 18, the second starts the reset: progress
    // window 19 opens with the chain marked running and the operation in state 1.
    answer (1);

    EXPECT_EQ (main->getLastDialogCode(), 19);
    EXPECT_EQ (controller().mChainRunning.load(), 1);
    EXPECT_EQ (controller().mOperationState.load(), 1);

    struct Step { int state; const char* text; };

    for (auto step : { Step { 1, "Veldmark Cabinet Processing..." }, Step { 3, "User Cabinet Erasing..." },
                       Step { 5, "Preset Processing..." }, Step { 7, "Setup Checking..." } })
    {
        // Setting the state alone changes no text here; the tick carries it into the open window,
        // which stays the same one through states 1, 3, 5 and 7.
        controller().setOperationState (step.state);
        tick();
        EXPECT_EQ (ShellWindows::getMessageText (*main->getOpenDialog()), step.text);
    }

    controller().setOperationState (8);
    tick();
    // State 8 ends the operation. The tick notices it, and the pump delivers what was posted,
    // after which 20 has taken the place of 19.
    pump();
    EXPECT_EQ (main->getLastDialogCode(), 20);
    EXPECT_EQ (openTitle(), "Factory Reset Succeeded!");
    EXPECT_EQ (ShellWindows::getMessageText (*main->getOpenDialog()), "Your Corvane device has been successfully reset.");
    answer (0);
    EXPECT_EQ (main->getOpenDialog(), nullptr);
}

TEST_F (Dialogs, StalledFactoryResetCanBeClosedAndIsAbandoned)
{
    connect ({ 4, "D1", "Rig" });
    tick();
    main->showDialog (17);
    answer (1);
    answer (1);

    auto* progress = main->getOpenDialog();
    ASSERT_NE (progress, nullptr);
    // Holds the raw window pointer, so it may be called only while the progress window is open,
    // which is why both calls come before answer (0).
    auto isCloseEnabled = [progress]
    {
        auto* window = dynamic_cast<VeldmarkMessageWindow*> (progress);
        return window != nullptr && window->mSingleButton != nullptr && window->mSingleButton->isEnabled();
    };

    tick();
    EXPECT_FALSE (isCloseEnabled());

    // The unit vanishes: the chain cannot move on, the user may close the window.
    disconnectAll();
    tick();
    EXPECT_TRUE (isCloseEnabled());

    ASSERT_EQ (controller().mChainRunning.load(), 1);
    // Must exist before the window is answered, since the notice is raised while that answer's
    // callback runs.
    RecordingNotifier notifier;
    answer (0);
    EXPECT_EQ (main->getOpenDialog(), nullptr);
    EXPECT_EQ (controller().mChainRunning.load(), 0);
    EXPECT_EQ (controller().mOperationState.load(), 0);
    // Still 19: giving up opens no success window 20, although the chain flag and the operation
    // state are both back to 0.
    EXPECT_EQ (main->getLastDialogCode(), 19);
    EXPECT_TRUE (notifier.texts.contains ("The factory reset did not finish. Reconnect the unit and run it again."))
        << notifier.texts.joinIntoString ("|");

    // A report the unit sends late drives nothing.
    controller().actionListenerCallback ("CommandFinOperation");
    controller().actionListenerCallback ("CheckSetup");
    pump();
    EXPECT_EQ (controller().mOperationState.load(), 0);
    EXPECT_EQ (main->getOpenDialog(), nullptr);
}

TEST_F (Dialogs, OnlyOneDialogAndUnknownCodesOpenNothing)
{
    for (int code : { 0, 5, 8, 16, 23 })
    {
        main->showDialog (code);
        EXPECT_EQ (main->getOpenDialog(), nullptr) << code;
        // -1 means that no dialog has been shown yet, so a refused code is not recorded either.
        EXPECT_EQ (main->getLastDialogCode(), -1) << code;
    }

    main->showDialog (7);
    auto* first = main->getOpenDialog();
    main->showDialog (21);
    EXPECT_EQ (main->getOpenDialog(), first);
    // The refused second request leaves the recorded code alone too: it stays 7, not 21.
    EXPECT_EQ (main->getLastDialogCode(), 7);
    EXPECT_TRUE (ShellWindows::getMessageText (*first).startsWith ("The Veldmark website is not available now."));
}

TEST_F (Dialogs, LateReportOfAReplacedWindowIsIgnored)
{
    connect ({ 1 });
    tick();
    main->showDialog (22);
    auto* hotkeys = main->getOpenDialog();
    // Not answer (0), because that would pump at once; the callback has to stay queued while
    // another window opens.
    hotkeys->exitModalState (0);

    // Before its report arrives, the supervisor's connection window takes the place.
    auto& thread = getConnectThread();
    thread.state = ConnectThread::running;
    // Backdating the start by 5 seconds makes the check look long under way, so one tick opens the
    // connection window with no real wait.
    thread.startTime = juce::Time::currentTimeMillis() - 5000;
    tick();
    auto* connection = main->getOpenDialog();
    ASSERT_NE (connection, hotkeys);
    EXPECT_EQ (openTitle(), "Connection");

    // Now the hotkey window's queued callback arrives. It must not be taken for the end of the
    // connection window, which stays open and modal.
    pump();
    EXPECT_EQ (main->getOpenDialog(), connection);
    EXPECT_TRUE (connection->isCurrentlyModal());

    thread.state = ConnectThread::finished;
    tick();
    pump();
    EXPECT_EQ (main->getOpenDialog(), nullptr);
}

TEST_F (Dialogs, HotkeyTextDependsOnTheFamily)
{
    connect ({ 3 });
    main->showDialog (22);
    const auto vanta = ShellWindows::getMessageText (*main->getOpenDialog());
    EXPECT_TRUE (vanta.contains ("Ctrl + F: Open the Veldmark cabinet search mode"));
    EXPECT_TRUE (vanta.startsWith ("Page Up: Select previous device\n\t\t\t\t\t\t\t\t\t\t\t\t\t\tPage Down"));
    answer (0);

    // Changed with no reconnection: the text is chosen from the product type when the window
    // opens, so the next one shows the other family's keys.
    controller().mProductType = 1;
    main->showDialog (22);
    const auto kr = ShellWindows::getMessageText (*main->getOpenDialog());
    EXPECT_TRUE (kr.contains ("Shift + V: Paste to the selected channel"));
    EXPECT_FALSE (kr.contains ("Ctrl + F"));
    answer (0);
}

//==============================================================================
TEST_F (Dialogs, ConnectionCheckEndIsHandledOnTheMessageThread)
{
    auto& thread = getConnectThread();
    thread.state = ConnectThread::finished;

    // Each row gives a thread result and job kind, then the values expected on the message thread.
    // A failed check sets a connect result, 0 or 1, and an answered one leaves it at -1 and
    // requests the program check instead.
    struct Case { int result; int jobKind; int connectResult; int manualCheck; };
    const Case cases[] = {
        { ConnectThread::noReply,    0, 0,  0 },
        { ConnectThread::errorReply, 0, 1,  0 },
        { ConnectThread::accepted,   0, -1, 1 },
        { ConnectThread::refused,    1, -1, 1 },
    };

    for (const auto& c : cases)
    {
        // A new component per row starts again from a connect result of -1. Its timer is stopped
        // so that no supervisor tick can act on the result during the pump.
        main = std::make_unique<MainComponent> (nullptr);
        main->stopTimer();
        controller().mProgramCheckRequested = 0;
        // The controller outlives the component, so its flags are reset by hand; this one starts
        // at 1 to make its clearing visible.
        controller().mMissingCabinetWindowShown = 1;
        thread.result = c.result;

        std::thread worker ([this, kind = c.jobKind] { main->connectThreadFinished (kind); });
        // After the join the worker's call has fully returned, so a result still at -1 shows that
        // the work was posted and not done there.
        worker.join();
        EXPECT_EQ (main->getConnectResult(), -1) << "nothing happens on the worker thread";
        pump();

        EXPECT_EQ (main->getConnectResult(), c.connectResult) << c.result;
        EXPECT_EQ (main->getManualUpdateCheck(), c.manualCheck) << c.result;
        EXPECT_EQ (controller().mProgramCheckRequested.load(), c.manualCheck) << c.result;
        // Cleared only for a result of 2 or more with job kind 0; the refused row has job kind 1
        // and so keeps the 1.
        EXPECT_EQ (controller().mMissingCabinetWindowShown.load(), c.result >= 2 && c.jobKind == 0 ? 0 : 1) << c.result;
    }
}

TEST_F (Dialogs, FailedConnectionCheckIsReportedOnceByTheSupervisor)
{
    connect ({ 1 });
    getConnectThread().state = ConnectThread::finished;
    getConnectThread().result = ConnectThread::noReply;
    main->connectThreadFinished (0);
    pump();

    tick();
    EXPECT_EQ (main->getLastDialogCode(), 6);
    EXPECT_EQ (openTitle(), "No Internet connection found");
    answer (0);
    // A second tick with the same finished thread opens nothing, so the failure was used up when
    // window 6 was shown.
    tick();
    EXPECT_EQ (main->getOpenDialog(), nullptr);
}

TEST_F (Dialogs, CheckEndClosesTheConnectionWindowOrWhateverIsOpenThen)
{
    getConnectThread().state = ConnectThread::finished;
    getConnectThread().result = ConnectThread::accepted;

    // Another dialog is modal: the check shows no window, and its end leaves that dialog open.
    main->showDialog (21);
    main->startConnectCheck (0);
    EXPECT_FALSE (main->isConnectWindowShown());
    // The check really runs (against a closed port): its end is awaited, not cut short.
    EXPECT_TRUE (getConnectThread().waitForThreadToExit (10000));
    // The thread's exit is not enough: its end is handled through posted messages, which must be
    // delivered before the About window can be said to have survived.
    ASSERT_TRUE (MouseDriver::deliverPosted());
    ASSERT_NE (main->getOpenDialog(), nullptr);
    EXPECT_EQ (main->getLastDialogCode(), 21);
    answer (0);

    // Shown: the end of the check ends the modal state of the dialog open then.
    main->startConnectCheck (0);
    EXPECT_TRUE (main->isConnectWindowShown());
    EXPECT_EQ (openTitle(), "Connection");
    EXPECT_TRUE (getConnectThread().waitForThreadToExit (10000));
    EXPECT_TRUE (MouseDriver::waitFor ([this] { return main->getOpenDialog() == nullptr; }));
    EXPECT_FALSE (main->isConnectWindowShown());
}

TEST_F (Dialogs, AskLoadDefaultCabinetsForAModelWithoutCabinets)
{
    controller().mProductType = 2;
    // With product type 2 the question is never put: -1 comes back and no window opens.
    EXPECT_EQ (main->askLoadDefaultCabinets(), -1);
    EXPECT_EQ (main->getOpenDialog(), nullptr);
}

TEST_F (Dialogs, DialogSequenceEndsOnCodesOutsideItsSteps)
{
    for (int code : { 0, 1, 2, 15, 17, 32, 33 })
        EXPECT_EQ (main->runDialogSequence (code), code);
}

TEST_F (Dialogs, AboutStatesTheProgramsLicence)
{
    main->showDialog (21);
    auto* about = main->getOpenDialog();
    ASSERT_NE (about, nullptr);
    const auto text = ShellWindows::getMessageText (*about);
    EXPECT_TRUE (text.startsWith ("Corvane Duzude version " + gProgramVersionText)) << text;
    EXPECT_TRUE (text.contains ("GNU General Public License, version 3 or later")) << text;
    EXPECT_FALSE (text.contains ("All rights reserved")) << text;
    // The same two steps as answer (0), so the window's callback has run before the test ends.
    about->exitModalState (0);
    pump();
}
