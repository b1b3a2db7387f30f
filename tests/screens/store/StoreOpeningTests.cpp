#include "web/WebTestSupport.h"

#include "app/ShellWindows.h"
#include "screens/store/CheckOutWindow.h"
#include "support/MouseDriver.h"
#include "support/RecordingBrowser.h"
#include "screens/store/StoreOpening.h"
#include "screens/store/VendoryLoginWindow.h"
#include "screens/store/VendoryWaitWindow.h"
#include "ui/DialogRunner.h"
#include "web/InternetInfosThread.h"
#include "web/PasswordEncryption.h"

namespace
{
    /** A stand-in editor with its store button, the controller on the web stand-in and the
        main component's part replaced by recording hooks. */
    class StoreOpeningTest : public ControllerWithStandIn
    {
    protected:
        void SetUp() override
        {
            ControllerWithStandIn::SetUp();
            DialogRunner::clearScript();
            getInternetInfosThread().reset();
            editor.setSize (800, 600);
            editor.addAndMakeVisible (button);
            // The button starts switched on, as after a press, so a later false shows that
            // openStore switched it off.
            button.setToggleState (true, juce::dontSendNotification);

            // The hooks capture this and read the fixture's fields when called, so a test may
            // change serverAnswers after SetUp.
            hooks.serverAnswers = [this] { ++serverChecks; return serverAnswers; };
            hooks.showVendoryNotice = [this] { ++notices; return 0; };
            hooks.startUpdateCheck = [this] { ++updateChecks; };
        }

        void TearDown() override
        {
            DialogRunner::clearScript();
            getInternetInfosThread().stopThread (5000);
            getInternetInfosThread().reset();
            ControllerWithStandIn::TearDown();
        }

        // The login goes to both the account texts and the controller's account. The other two
        // texts stay empty, so a pwdR found later must come from the log-in.
        void useKnownAccount (const juce::String& login = "user@example.com")
        {
            setStoreAccountTexts (login, {}, {});
            controller().mAccount.login = login;
        }

        bool open (StoreOpening::Variant variant = StoreOpening::Variant::editor)
        {
            return StoreOpening::openStore (editor, variant, &button, hooks);
        }

        // Counts by substring, so opt must be a whole option name: a shorter one would also match
        // longer options that begin with it. An option standing first, after "?", is not counted.
        int requestsOf (const juce::String& opt) const
        {
            int n = 0;

            for (const auto& target : targets())
                n += target.contains ("&opt=" + opt) ? 1 : 0;

            return n;
        }

        /** Logs in with the password from inside the log-in window's modal loop. */
        static void scriptLogIn (const juce::String& password)
        {
            // The password is captured by value because the action runs later, inside open(), when
            // scriptLogIn has long returned. The cast to a reference throws if another window
            // comes up first, so a wrong order of windows fails the test.
            DialogRunner::scriptAction ([password] (juce::Component& window)
            {
                auto& login = dynamic_cast<VendoryLoginWindow&> (window);
                login.mPasswordEditor.setText (password, false);
                login.buttonClicked (&login.mLoginButton);
            });
        }

        juce::Component editor;
        juce::ToggleButton button { "Vendory Button" };
        StoreOpening::Hooks hooks;
        bool serverAnswers = true;
        int serverChecks = 0, notices = 0, updateChecks = 0;
    };
}

// "password" is accepted in the other tests, so the refusal here can come only from the different
// e-mail.
TEST_F (StoreOpeningTest, AnotherEmailIsRefusedWithoutAskingTheServer)
{
    useKnownAccount ("user@example.com");
    juce::String shownError;
    bool loginReadOnly = false;

    DialogRunner::scriptAction ([&] (juce::Component& window)
    {
        auto& login = dynamic_cast<VendoryLoginWindow&> (window);
        loginReadOnly = login.mLoginEditor.isReadOnly();
        // Read-only stops typing but not setText, which lets the test put in an e-mail that a user
        // could not enter.
        login.mLoginEditor.setText ("  other@example.com ", false);
        login.mPasswordEditor.setText ("password", false);
        login.buttonClicked (&login.mLoginButton);
        shownError = login.mErrorLabel.getText();
        // The refused log-in leaves the window up, so the action has to cancel it to end the modal
        // loop.
        login.buttonClicked (&login.mCancelButton);
    });

    EXPECT_FALSE (open());
    EXPECT_TRUE (loginReadOnly) << "the known account's e-mail is not editable";
    EXPECT_EQ (shownError, "Wrong login or password!");
    // No "iul" request means that the e-mail was compared locally, before the account check on the
    // server.
    EXPECT_EQ (requestsOf ("iul"), 0);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (controller().mStoreModeEntered.load(), 0);
}

TEST_F (StoreOpeningTest, LogInThenCatalogueThenStoreMode)
{
    useKnownAccount();
    standIn->setApiReply ("gbv", "3.2.0");

    // A wrong password first: the window stays with its error; then the right one.
    juce::String firstError;
    DialogRunner::scriptAction ([&] (juce::Component& window)
    {
        auto& login = dynamic_cast<VendoryLoginWindow&> (window);
        login.mPasswordEditor.setText ("wrong", false);
        login.buttonClicked (&login.mLoginButton);
        // The error is copied between the two clicks, because the second log-in ends the window.
        firstError = login.mErrorLabel.getText();
        login.mPasswordEditor.setText ("password", false);
        login.buttonClicked (&login.mLoginButton);
    });

    bool waited = false;
    DialogRunner::scriptAction ([&] (juce::Component& window)
    {
        waited = dynamic_cast<VendoryWaitWindow*> (&window) != nullptr;   // ends by itself with the pass
    });

    EXPECT_TRUE (open());
    EXPECT_EQ (firstError, "Wrong login or password!");
    EXPECT_TRUE (waited);
    EXPECT_EQ (gStoreLoggedIn.load(), 1);
    EXPECT_TRUE (getInternetInfosThread().mDone.load());
    EXPECT_EQ (controller().mStoreModeEntered.load(), 1);
    EXPECT_EQ (notices, 0) << "the same version opens the store";
    EXPECT_TRUE (getStoreAccountTexts().pwdR.isNotEmpty());
}

TEST_F (StoreOpeningTest, NewerStoreVersionShowsTheNoticeAndDoesNotOpen)
{
    useKnownAccount();
    standIn->setApiReply ("gbv", "3.3");
    scriptLogIn ("password");
    // The empty action is used up by the wait window, which follows the log-in and closes by
    // itself.
    DialogRunner::scriptAction ([] (juce::Component&) {});

    // Returning 1 stands for the "Update" choice; the hook from SetUp returns 0.
    hooks.showVendoryNotice = [this] { ++notices; return 1; };
    EXPECT_FALSE (open());
    EXPECT_EQ (notices, 1);
    EXPECT_EQ (updateChecks, 1) << "\"Update\" starts the update check";
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (controller().mStoreModeEntered.load(), 0);
}

TEST_F (StoreOpeningTest, FailedPassShowsItsErrorAndAPressLaterRunsItAgain)
{
    useKnownAccount();
    standIn->setApiReply ("gbv", "3.2.0");
    // Already logged in, so the first window to take an action is the wait window.
    gStoreLoggedIn = 1;

    // The catalogue's own account check is refused: the pass ends without data.
    standIn->setApiReply ("iul", "false");
    juce::String error;
    DialogRunner::scriptAction ([&] (juce::Component& window)
    {
        auto& wait = dynamic_cast<VendoryWaitWindow&> (window);
        // The action keeps the modal window open until the pass has failed; cancelling earlier
        // would leave no error to read.
        EXPECT_TRUE (runUntil ([&] { return wait.mErrorLabel.getText().isNotEmpty(); }, 10000, 5));
        error = wait.mErrorLabel.getText();
        wait.buttonClicked (&wait.mCancelButton);
    });

    EXPECT_FALSE (open());
    EXPECT_TRUE (error.startsWith ("Downloading Internet Infos failed. \nPlease contact support at ")) << error;
    EXPECT_FALSE (button.getToggleState());
    // The second press must not meet the first pass while it is still ending, so the test goes on
    // only once the thread has reached state 2.
    ASSERT_TRUE (runUntil ([] { return getInternetInfosThread().mState.load() == 2; }, 10000, 5));

    // The next press starts a new pass, which now loads.
    standIn->setApiReply ("iul", " true\r\n");
    // The failed pass may have sent "lic" requests too, so the second pass is proved by a rise
    // over this count.
    const int storeListsBefore = requestsOf ("lic");

    // The failed pass also logged the account out: the log-in window comes first.
    if (gStoreLoggedIn.load() == 0)
        scriptLogIn ("password");

    DialogRunner::scriptAction ([] (juce::Component&) {});
    EXPECT_TRUE (open());
    EXPECT_GT (requestsOf ("lic"), storeListsBefore);
    EXPECT_EQ (controller().mStoreModeEntered.load(), 1);
}

// With entered at 1 the editor's call returns false but the arcade's returns true; with a preview
// slot both return true. In no case is the server asked.
TEST_F (StoreOpeningTest, StoreModeOrAPlayingPreviewSkipsTheChecks)
{
    struct Case { StoreOpening::Variant variant; int entered; int previewSlot; bool opened; };
    const Case cases[] = {
        { StoreOpening::Variant::editor, 1, 0, false },
        { StoreOpening::Variant::editor, 0, 1, true },
        { StoreOpening::Variant::arcade, 1, 0, true },
        { StoreOpening::Variant::arcade, 0, 1, true },
    };

    for (const auto& c : cases)
    {
        // Both fields are written for each case, since an earlier open may have changed them.
        controller().mStoreModeEntered = (uint8_t) c.entered;
        controller().mStoreModeOn = (uint8_t) c.previewSlot;
        EXPECT_EQ (open (c.variant), c.opened);
        EXPECT_EQ (serverChecks, 0);
    }
}

TEST_F (StoreOpeningTest, NoServerLeavesTheEditorsButtonOffButNotTheArcades)
{
    // The arcade variant goes first because it must leave the button on; after the editor's run
    // the button is off and could no longer show that.
    serverAnswers = false;
    EXPECT_FALSE (open (StoreOpening::Variant::arcade));
    EXPECT_TRUE (button.getToggleState());
    EXPECT_FALSE (open());
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);
}

TEST_F (StoreOpeningTest, CheckOutWindowIsTheShellsAndOnlyCancelEndsIt)
{
    auto window = ShellWindows::createCheckOut();
    auto* checkOut = dynamic_cast<CheckOutWindow*> (window.get());
    ASSERT_NE (checkOut, nullptr);
    EXPECT_EQ (checkOut->getName(), "Check Out Window");
    EXPECT_EQ (checkOut->mTitleLabel.getText(), "Your Veldmark Vendory");
    EXPECT_TRUE (checkOut->mWaitIcon.isTimerRunning());

    DialogRunner::scriptAction ([] (juce::Component& w)
    {
        auto& c = dynamic_cast<CheckOutWindow&> (w);
        c.buttonClicked (&c.mCancelButton);
    });
    // The cancel click ends the modal run with 0.
    EXPECT_EQ (ShellWindows::runModal (*window), 0);
}

TEST_F (StoreOpeningTest, CheckOutWindowSaysWhenTheBrowserDidNotOpen)
{
    const juce::URL address ("http://127.0.0.1:1/index.php?controller=vkFillBasket&email=a%40b.c&add=0&id_0=12");
    RecordingBrowser browser;

    struct Case { const char* label; bool opens; bool giveUpLater; bool failureShown; };
    const Case cases[] = {
        { "opened", true, false, false },
        { "no browser to start", false, false, true },
        { "started, then gave up", true, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        browser.opens = c.opens;
        browser.giveUpLater = c.giveUpLater;
        // The launch is noted before the window is made, since the window reports on a launch that
        // has already been tried.
        CheckOutWindow::noteBrowserLaunch (address, BrowserLauncher::openPage (address));
        CheckOutWindow window;
        // The window's first look at the launch.
        ASSERT_TRUE (MouseDriver::letTicksPass (CheckOutWindow::watchPeriodMs));

        EXPECT_EQ (window.showsLaunchFailure(), c.failureShown);
        EXPECT_EQ (window.mTextLabel.getText(), c.failureShown ? CheckOutWindow::failureText : CheckOutWindow::waitText);
        EXPECT_EQ (window.mWaitIcon.isVisible(), ! c.failureShown);
        // toString (true) keeps the query, so the address shown on failure still carries the
        // e-mail and the basket's ids.
        EXPECT_EQ (window.mAddressEditor.getText(), c.failureShown ? address.toString (true) : juce::String());
        EXPECT_EQ (window.mCancelButton.getButtonText(), c.failureShown ? "Close" : "Cancel");
    }
}
