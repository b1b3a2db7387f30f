// Signing in to the store in the real window: against a service that takes its time, from
// the editor's STORE button without an account, and with a unit pulled or plugged meanwhile.
#include "support/RealWindowFixture.h"

#include "app/SignInWindow.h"
#include "device/FileNames.h"
#include "device/UserStore.h"
#include "screens/kr/KRComponent.h"
#include "screens/vanta/VantaComponent.h"
#include "screens/store/KRVendoryComponent.h"
#include "screens/store/VendoryLoginWindow.h"
#include "web/StoreSession.h"

using Model = SimUnitModel::Model;

namespace
{
    const juce::String waitingText ("Waiting for connection...");
    const juce::String servicePath ("/modules/riDodudare/api.php");

    class StoreSignIn : public RealWindowFixture
    {
    protected:
        void SetUp() override
        {
            RealWindowFixture::SetUp();
            writeProgramFile (FileNames::deviceConfigFileName,
                              "<Duzude Version=\"2\"><ShowWelcomeVendoryWindow value=\"0\"/>"
                              "<UpdateAlert value=\"0\"/></Duzude>");
        }

        /** Types into a field of a window the way a user does: a click, then the keys. */
        static void fill (juce::TextEditor& field, const juce::String& text)
        {
            click (field);
            field.selectAll();
            type (text);
        }
    };
}

TEST_F (StoreSignIn, TheWindowAnswersWhileASlowServiceChecksTheAccount)
{
    constexpr int serviceDelayMs = 6000;
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web"), 30000));
    web->setFault (servicePath, { WebStandIn::FaultKind::slow, serviceDelayMs });
    startProgram();

    UserScript user;
    user.waitUntil ("the sign-in window", [] { return dynamic_cast<SignInWindow*> (topModalWindow()) != nullptr; })
        .then ("fill it in and log in", []
        {
            auto& signIn = dynamic_cast<SignInWindow&> (*topModalWindow());
            fill (signIn.mLoginEditor, "user@example.com");
            fill (signIn.mPasswordEditor, "password");
            clickButton (signIn, "Log In");
        });
    user.start();
    ASSERT_TRUE (chooseMenuItem ("User", "Log In"));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    // While the service keeps its answer, the menus open and the shell's ticks go on. (How long
    // the message thread stalls at most is printed by the stall benchmark.)
    const auto asked = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (openMenu ("Help").isEmpty());
    dismissMenus();
    ASSERT_TRUE (MouseDriver::letTicksPass (MainComponent::supervisorPeriodMs, 3));
    EXPECT_EQ (gStoreLoggedIn.load(), 0) << "the answer came before the service gave it";

    ASSERT_TRUE (waitFor ([] { return gStoreLoggedIn.load() == 1; }, 20000));
    EXPECT_GE (juce::Time::getMillisecondCounter() - asked, (juce::uint32) serviceDelayMs / 2);
    // With no unit linked the window keeps its no-unit title, so the login shows in the account only.
    EXPECT_EQ (getStoreAccountTexts().login, "user@example.com");
}

TEST_F (StoreSignIn, AFirstTimeUserLogsInFromTheStoreButton)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    addUnit (Model::kr404);
    startProgram();
    auto* editor = waitForScreen<KRComponent>();
    ASSERT_NE (editor, nullptr) << idleText();
    ASSERT_TRUE (getStoreAccountTexts().login.isEmpty());

    juce::String refusal;
    UserScript user;
    user.waitUntil ("the store's log-in window", [] { return dynamic_cast<VendoryLoginWindow*> (topModalWindow()) != nullptr; })
        .then ("a wrong password", [&]
        {
            auto& login = dynamic_cast<VendoryLoginWindow&> (*topModalWindow());
            fill (login.mLoginEditor, "user@example.com");
            fill (login.mPasswordEditor, "wrong");
            clickButton (login, "Login");
        })
        .waitUntil ("the refusal", [] { auto* w = dynamic_cast<VendoryLoginWindow*> (topModalWindow()); return w != nullptr && w->mErrorLabel.getText().isNotEmpty(); })
        .then ("the right one", [&]
        {
            auto& login = dynamic_cast<VendoryLoginWindow&> (*topModalWindow());
            refusal = login.mErrorLabel.getText();
            fill (login.mPasswordEditor, "password");
            clickButton (login, "Login");
        })
        .waitUntil ("the store", [this] { return screenAs<KRVendoryComponent>() != nullptr; });
    user.start();

    click (*findChildNamed (*editor, "Vendory Button"));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();
    EXPECT_EQ (refusal, "Wrong login or password!");
    EXPECT_EQ (gStoreLoggedIn.load(), 1);
    EXPECT_EQ (getStoreAccountTexts().login, "user@example.com") << "kept as User > Log In keeps it";
}

TEST_F (StoreSignIn, TheStoresLogInWindowClosesWhenTheUnitIsPulledAndTheUnitLinksAgain)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    auto& unit = addUnit (Model::kr404);
    startProgram();
    auto* editor = waitForScreen<KRComponent>();
    ASSERT_NE (editor, nullptr) << idleText();

    UserScript user;
    user.waitUntil ("the store's log-in window", [] { return dynamic_cast<VendoryLoginWindow*> (topModalWindow()) != nullptr; })
        .then ("type, then pull the unit", [&]
        {
            auto& login = dynamic_cast<VendoryLoginWindow&> (*topModalWindow());
            fill (login.mLoginEditor, "user@example.com");
            pull (unit);
        })
        .waitUntil ("the idle view", [this] { return idleText() == waitingText; });
    user.start();

    click (*findChildNamed (*editor, "Vendory Button"));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();
    EXPECT_EQ (topModalWindow(), nullptr) << topModalWindow()->getName() << "\n" << visibleText (*topModalWindow());
    EXPECT_EQ (gStoreLoggedIn.load(), 0);

    ASSERT_TRUE (plugBack (unit));
    EXPECT_NE (waitForScreen<KRComponent>(), nullptr) << idleText();
}

// User > Log In is about the account, not the unit: a unit pulled or plugged in while it is open
// leaves it open with the e-mail typed; once answered, the main window shows what the pull or the
// plug brought.
TEST_F (StoreSignIn, UserLogInStaysWithWhatWasTypedWhenAUnitIsPulledOrPlugged)
{
    auto& vanta = addUnit (Model::vanta);
    startProgram();
    ASSERT_NE (waitForScreen<VantaComponent>(), nullptr) << idleText();

    struct Seen
    {
        bool stayed = false;
        juce::String login;
    };

    // Log In opened and an e-mail typed, then the change; once the controller has seen it, the
    // window is given the time a link change took to end it (a new unit counts after a second).
    const auto logInThrough = [this] (const char* change, const std::function<void()>& act,
                                      const std::function<bool()>& seenByTheController)
    {
        Seen seen;
        juce::Component::SafePointer<juce::Component> opened;
        std::unique_ptr<MouseDriver::TickCounter> ticks;
        UserScript user;
        user.waitUntil ("the log-in window", [&] { return (opened = dynamic_cast<SignInWindow*> (topModalWindow())) != nullptr; })
            .then (juce::String ("type, then ") + change, [&]
            {
                fill (dynamic_cast<SignInWindow&> (*opened).mLoginEditor, "user@example.com");
                act();
            })
            .waitUntil ("the controller to see it", seenByTheController)
            .then ("the program's ticks counted", [&] { ticks = std::make_unique<MouseDriver::TickCounter> (100); })
            .waitUntil ("the program's ticks", [&] { return ticks->fired >= 25; })
            .then ("a look, then Cancel", [&]
            {
                seen.stayed = opened != nullptr && opened->isShowing() && topModalWindow() == opened.getComponent();

                if (auto* signIn = dynamic_cast<SignInWindow*> (opened.getComponent()))
                {
                    seen.login = signIn->getLogin();
                    clickButton (*signIn, "Cancel");
                }
            })
            .waitUntil ("the window closed", [] { return topModalWindow() == nullptr; });
        user.start (60000);
        EXPECT_TRUE (chooseMenuItem ("User", "Log In"));
        EXPECT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();
        return seen;
    };

    auto& c = *MainTraitement::getInstance();
    const auto pulled = logInThrough ("pull the unit", [&vanta] { pull (vanta); }, [&c] { return c.mProductType.load() == 0; });
    EXPECT_TRUE (pulled.stayed) << "the pull ended the window";
    EXPECT_EQ (pulled.login, "user@example.com");
    EXPECT_TRUE (waitFor ([this] { return idleText() == waitingText && window().getName() == "Corvane Duzude KR404"; }, 15000))
        << idleText() << " / " << window().getName();

    // No unit at all now; one plugged in while the window is open.
    const auto plugged = logInThrough ("plug a KR-404 in", [this] { addUnit (Model::kr404); },
                                       [&c] { return c.mProductType.load() == 1 && c.mDeviceInfoReceived.load() != 0; });
    EXPECT_TRUE (plugged.stayed) << "the plug ended the window";
    EXPECT_EQ (plugged.login, "user@example.com");
    EXPECT_TRUE (waitFor ([this] { return window().getName().startsWith ("Corvane KR-404"); }, 15000)) << window().getName();
    EXPECT_EQ (gStoreLoggedIn.load(), 0);
}

// A refused password brings the window back with the e-mail the user typed, so only the
// password needs typing again.
TEST_F (StoreSignIn, AWrongPasswordBringsTheWindowBackWithTheEmailTyped)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    startProgram();

    auto signInWithError = []
    {
        auto* signIn = dynamic_cast<SignInWindow*> (topModalWindow());
        return signIn != nullptr && signIn->mErrorLabel.getText().isNotEmpty() ? signIn : nullptr;
    };

    juce::String loginShown, passwordShown, errorShown;
    UserScript user;
    user.waitUntil ("the sign-in window", [] { return dynamic_cast<SignInWindow*> (topModalWindow()) != nullptr; })
        .then ("a wrong password", []
        {
            auto& signIn = dynamic_cast<SignInWindow&> (*topModalWindow());
            fill (signIn.mLoginEditor, "user@example.com");
            fill (signIn.mPasswordEditor, "not the password");
            clickButton (signIn, "Log In");
        })
        .waitUntil ("the window again, with the refusal", [&] { return signInWithError() != nullptr; })
        .then ("read it and cancel", [&]
        {
            auto& signIn = *signInWithError();
            loginShown = signIn.mLoginEditor.getText();
            passwordShown = signIn.mPasswordEditor.getText();
            errorShown = signIn.mErrorLabel.getText();
            clickButton (signIn, "Cancel");
        })
        .waitUntil ("the window closed", [] { return topModalWindow() == nullptr; });
    user.start();
    ASSERT_TRUE (chooseMenuItem ("User", "Log In"));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    EXPECT_EQ (errorShown, "Wrong E-mail or password");
    EXPECT_EQ (loginShown, "user@example.com");
    EXPECT_EQ (passwordShown, "");
    EXPECT_EQ (gStoreLoggedIn.load(), 0);
}
