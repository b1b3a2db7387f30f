// The shell's blocking questions, answered through the dialog runner's script,
// and the pages it opens in the browser.
#include "app/ShellFixture.h"

#include "app/ShellWindows.h"
#include "app/SignInWindow.h"
#include "device/FactoryCabinetNames.h"
#include "ui/BrowserLauncher.h"
#include "ui/DialogRunner.h"
#include "support/StandInServer.h"
#include "support/RunUntil.h"

namespace
{
    // Takes the browser's place: it keeps each address and reports success, so no real page opens.
    // The address is kept with its parameters, without which the account page's
    // "?controller=my-account" would be lost from the comparison.
    class RecordingBrowser : public BrowserLauncher
    {
    public:
        bool open (const juce::URL& url) override
        {
            addresses.add (url.toString (true));
            return true;
        }

        juce::StringArray addresses;
    };

    // Tests queue answers in the order the windows will open, then trigger them from a menu item
    // or a tick. The dialog runner hands each window the next answer, so the blocking call returns
    // without a user. Teardown requires the queue to be empty, which turns a window that never
    // opened into a failure.
    class BlockingDialogs : public ShellFixture
    {
    protected:
        void SetUp() override
        {
            ShellFixture::SetUp();
            // Answers left over from another test would otherwise go to this one's windows.
            DialogRunner::clearScript();
            BrowserLauncher::setInstance (&browser);
        }

        void TearDown() override
        {
            standIn.stop();
            // The launcher was given the address of a member of this fixture, which must not stay
            // registered once the fixture is gone.
            BrowserLauncher::setInstance (nullptr);
            // Counted before the script is cleared, since clearing would hide the answers left
            // over.
            EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0) << "a scripted window never opened";
            DialogRunner::clearScript();
            ShellFixture::TearDown();
        }

        /** Answers the next window with a code, recording its text. */
        void answerNext (int exitCode, juce::String* text = nullptr)
        {
            // The function runs while the window is up, before the exit code is given. It writes
            // through text at that moment, so the caller's string has to live until the window has
            // been answered.
            DialogRunner::script ({ [this, text] (juce::Component& window)
                                    {
                                        if (text != nullptr)
                                            *text = ShellWindows::getMessageText (window);

                                        // Shows whether the window counted as the main component's
                                        // open dialog while it was up; nullptr means it did not.
                                        openWhileAsked = main->getOpenDialog();
                                    },
                                    exitCode });
        }

        RecordingBrowser browser;
        StandInServer standIn;

        /** The web stand-in in place of the store, with one account. */
        void startStandIn()
        {
            ASSERT_TRUE (standIn.start (TestDataDir::fixture ("web"), WebRequest::defaultTimeoutMs));
            standIn.pointWebAddresses();
        }
        juce::Component* openWhileAsked = nullptr;
    };

    // Menu indexes, passed as the second argument of menuItemSelected; the first is the item. In
    // the user menu 1 logs in, 2 logs out and 3 opens the account page; in the help menu 2 opens
    // the web site.
    enum { userMenu = 3, helpMenu = 6 };
}

TEST_F (BlockingDialogs, LogOutOnlyWhenConfirmed)
{
    controller().mAccount.login = "me@example.com";

    juce::String question;
    answerNext (0, &question);
    main->menuItemSelected (2, userMenu);
    EXPECT_EQ (question, "Are you sure you want to log out?");
    EXPECT_NE (openWhileAsked, nullptr);
    EXPECT_EQ (controller().mAccount.login, "me@example.com");
    EXPECT_EQ (main->getOpenDialog(), nullptr);

    // Confirmed: the account is forgotten and the sign-in window offered (here cancelled).
    answerNext (1);
    // The log-out goes straight on to the sign-in window, which needs an answer of its own; 0
    // cancels it, so the login stays empty.
    DialogRunner::scriptExitCode (0);
    main->menuItemSelected (2, userMenu);
    EXPECT_TRUE (controller().mAccount.login.isEmpty());
}

TEST_F (BlockingDialogs, DefaultCabinetQuestionOnceForAnEmptyUnit)
{
    struct Case { int productType; const char* name; int count; int minutes; };

    for (auto c : { Case { 1, "KR-404", 50, 30 }, Case { 4, "Dxr", 32, 10 } })
    {
        // The tick after disconnecting lets the shell see that the unit has gone before the next
        // one arrives.
        disconnectAll();
        tick();
        connect ({ c.productType });
        controller().mAskDefaultCabinets = 1;

        juce::String question;
        answerNext (0, &question);
        tick();
        EXPECT_TRUE (question.startsWith ("Your Corvane " + juce::String (c.name) + " does not have any Veldmark virtual cabinet installed.\n"
                                          "Do you want to automatically load the " + juce::String (c.count)));
        EXPECT_TRUE (question.contains ("It will take about " + juce::String (c.minutes) + " minutes."));
        EXPECT_EQ (openWhileAsked, nullptr) << "the question is not the open dialog";
        // Answer 0 accepts the automatic loading and leaves 1 here; answer 1, in the next test,
        // chooses manual loading and leaves 0.
        EXPECT_EQ (controller().mLaunchedForUnit, 1);

        // Product type 1 fills the KR lists and type 4 the Vanta ones. Both entries of the chosen
        // pair receive the same factory names.
        const auto& lists = c.productType == 1 ? controller().mKRDefaultCabinets : controller().mVantaDefaultCabinets;
        EXPECT_EQ (lists[0], getFactoryCabinetNames (c.productType));
        EXPECT_EQ (lists[1], getFactoryCabinetNames (c.productType));

        // Asked once per selected unit.
        tick();
        // Put back to 0 so that the 1 expected in the next round can only come from that round's
        // answer.
        controller().mLaunchedForUnit = 0;
    }
}

TEST_F (BlockingDialogs, LoadingCabinetsManuallyOpensTheMemoryManager)
{
    connect ({ 6 });
    controller().mAskDefaultCabinets = 1;
    answerNext (1);
    tick();
    EXPECT_TRUE (ShellState::memoryManagerRequested);
    EXPECT_EQ (controller().mLaunchedForUnit, 0);
    EXPECT_EQ (currentViewName(), "KRImpulseManager");
}

TEST_F (BlockingDialogs, AUnitHoldingACabinetIsNotAsked)
{
    connect ({ 1 });
    controller().mAskDefaultCabinets = 1;
    // One non-zero byte in a single slot is enough for the unit to count as holding a cabinet. No
    // answer is scripted, as no question should come.
    controller().mKRCabinetSlots[7].bytes[0] = 1;
    tick();
    EXPECT_EQ (currentViewName(), "KRComponent");
}

TEST_F (BlockingDialogs, CheckOutSequenceEndsWithTheWindowsAnswer)
{
    answerNext (0);
    // The sequence starts at step 16 and returns the code of the window that ended it.
    EXPECT_EQ (main->runDialogSequence (16), 0);
    EXPECT_EQ (main->getOpenDialog(), nullptr);

    // An answer naming another step outside the sequence's own ends it with that code.
    answerNext (40);
    EXPECT_EQ (main->runDialogSequence (16), 40);
}

TEST_F (BlockingDialogs, VendoryNoticeAnswers)
{
    for (int code : { 0, 1 })
    {
        answerNext (code);
        EXPECT_EQ (main->showVendoryNotice(), code);
        EXPECT_TRUE (main->isTimerRunning() == false);
    }
}

TEST_F (BlockingDialogs, OldVantaFirmwareOpensTheBackupWindow)
{
    connect ({ 3, "V1", "Rig", 2, 2, 28 });
    answerNext (0);
    // The timer really runs here, because the test checks that it is running again after the
    // blocking window. It is stopped at the end so that no further ticks arrive.
    main->startTimer (MainComponent::supervisorPeriodMs);
    tick();
    EXPECT_EQ (idleText(), "You need to update your firmware to use this Duzude version...");
    EXPECT_NE (openWhileAsked, nullptr);
    EXPECT_TRUE (main->isTimerRunning());
    main->stopTimer();
}

// What counts is that the service answers, not what it says: "false" opens the page just as "true"
// does. An error text or a stopped server brings up a window instead of the page.
TEST_F (BlockingDialogs, WebSiteOnlyWhenTheServerAnswers)
{
    struct Case { const char* reply; bool opened; };
    startStandIn();

    // The service's answer: none (stopped), an error text, refused, accepted.
    for (auto c : { Case { "oops", false }, Case { "false", true }, Case { "true", true }, Case { nullptr, false } })
    {
        browser.addresses.clear();

        if (c.reply != nullptr)
            standIn->setApiReply ("iul", c.reply);
        else
            standIn->stop();

        // Scripted only where a window is expected; an answer queued for an opened page would be
        // left over and fail the teardown.
        if (! c.opened)
            answerNext (0);

        main->menuItemSelected (2, helpMenu);
        EXPECT_EQ (browser.addresses.size(), c.opened ? 1 : 0) << (c.reply != nullptr ? c.reply : "no server");
        EXPECT_EQ (main->getOpenDialog(), nullptr);
        EXPECT_FALSE (ShellState::overlay->isVisible());

        if (c.opened)
        {
            EXPECT_EQ (browser.addresses[0], MainComponent::webSiteUrl);
        }
    }
}

TEST_F (BlockingDialogs, AccountPageUnderTheStoreAddress)
{
    main->menuItemSelected (3, userMenu);
    ASSERT_EQ (browser.addresses.size(), 1);
    EXPECT_EQ (browser.addresses[0], gStoreBaseUrl + "index.php?controller=my-account");
}

//==============================================================================
namespace
{
    /** Fills the sign-in window and presses one of its buttons. */
    void answerSignIn (const juce::String& login, const juce::String& password, int exitCode,
                       juce::String* errorShown = nullptr)
    {
        // The login and password are captured by value because this runs after answerSignIn has
        // returned. Only the pointer to errorShown is copied, so its string must outlive the
        // window.
        DialogRunner::script ({ [=] (juce::Component& window)
                                {
                                    // The cast is to a reference, so a window of another type
                                    // throws instead of being filled in as a sign-in.
                                    auto& signIn = dynamic_cast<SignInWindow&> (window);

                                    // Read before the fields are filled: it is the text the window
                                    // opened with, the outcome of the attempt before.
                                    if (errorShown != nullptr)
                                        *errorShown = signIn.mErrorLabel.getText();

                                    signIn.mLoginEditor.setText (login);
                                    signIn.mPasswordEditor.setText (password);
                                },
                                exitCode });
    }
}

TEST_F (BlockingDialogs, LogInRetriesAWrongPasswordAndKeepsTheAcceptedAccount)
{
    connect ({ 1 });
    tick();
    controller().mAccount.password = "old";
    startStandIn();
    standIn->addAccount ("me@example.com", "right");

    juce::String firstError, secondError;
    // Both answers are queued in advance. The first window opens without an error, its password is
    // refused, and the second opens with the refusal's text and succeeds.
    answerSignIn ("me@example.com", "wrong", 1, &firstError);
    answerSignIn ("me@example.com", "right", 1, &secondError);
    main->menuItemSelected (1, userMenu);

    // The service answers while the program goes on; a refusal opens the window again.
    EXPECT_TRUE (runUntil ([&] { return gStoreLoggedIn.load() == 1; }, 10000));

    // Exactly two requests, one for each password tried.
    EXPECT_EQ (standIn->getRequestedPaths(), juce::StringArray ({ "/modules/riDodudare/api.php", "/modules/riDodudare/api.php" }));
    EXPECT_TRUE (firstError.isEmpty());
    EXPECT_EQ (secondError, "Wrong E-mail or password");
    EXPECT_EQ (controller().mAccount.login, "me@example.com");
    EXPECT_EQ (gStoreLoggedIn.load(), 1);

    // Kept as the default user: the next start signs the account in again.
    EXPECT_EQ (getStoreAccountTexts().login, "me@example.com");
    // The account is dropped from memory first, so the password "right" read below has to come
    // from what was stored.
    UserStore::getInstance()->forgetCurrentUser();
    controller().mAccount = {};
    EXPECT_TRUE (controller().loadStoredAccount());
    EXPECT_EQ (controller().mAccount.password, "right");
    EXPECT_EQ (main->getOpenDialog(), nullptr);
    EXPECT_EQ (currentViewName(), "IdleComponent");
    EXPECT_TRUE (main->buildWindowTitle().endsWith (" - me@example.com"));
}

TEST_F (BlockingDialogs, LogInCancelledOrUnreachableKeepsNoAccount)
{
    // Nothing listens at the store's address: no reply.

    answerSignIn ("me@example.com", "pw", 0);
    main->menuItemSelected (1, userMenu);
    EXPECT_TRUE (controller().mAccount.login.isEmpty());

    // No reply: the connection window follows, and nothing is stored.
    answerSignIn ("me@example.com", "pw", 1);
    answerNext (0);
    main->menuItemSelected (1, userMenu);
    // The attempt goes on after the menu call returns. The checks on the account wait until both
    // windows have been answered and the overlay is gone.
    EXPECT_TRUE (runUntil ([] { return DialogRunner::getNumScriptedAnswers() == 0; }, 10000));
    EXPECT_TRUE (runUntil ([&] { return ! ShellState::overlay->isVisible(); }, 10000));
    EXPECT_TRUE (controller().mAccount.login.isEmpty());
    EXPECT_TRUE (controller().mAccount.password.isEmpty());
    EXPECT_EQ (main->getOpenDialog(), nullptr);
}

TEST_F (BlockingDialogs, ClosingTheProgramDuringAQuestionLeavesTheTickSafely)
{
    connect ({ 1 });
    controller().mAskDefaultCabinets = 1;

    // The window closes while the question is up: quitting flag first, then the
    // main component goes, as the main window's close does.
    DialogRunner::script ({ [this] (juce::Component&)
                            {
                                // The main component is deleted while its own timerCallback is
                                // still on the stack, waiting for the answer. Once the question
                                // returns, that call must not touch its members.
                                setQuitting();
                                main.reset();
                            },
                            0 });
    main->timerCallback();
    EXPECT_EQ (main, nullptr);
    // Answer 0 would normally leave 1 here; 0 shows that the answer was dropped because the
    // program was closing.
    EXPECT_EQ (controller().mLaunchedForUnit, 0);
    // The flag outlives the test, and later tests would otherwise run as if the program were
    // quitting.
    clearQuittingForTests();
}

TEST_F (BlockingDialogs, ClosingTheProgramDuringTheLogOutQuestion)
{
    controller().mAccount.login = "me@example.com";
    DialogRunner::script ({ [this] (juce::Component&)
                            {
                                setQuitting();
                                main.reset();
                            },
                            1 });
    // The call deletes the object behind this pointer, so it is not used again afterwards.
    auto* raw = main.get();
    raw->menuItemSelected (2, userMenu);
    // The scripted 1 confirms the log-out, yet the account stays: an answer that arrives during
    // closing is not acted on.
    EXPECT_EQ (controller().mAccount.login, "me@example.com");
    clearQuittingForTests();
}
