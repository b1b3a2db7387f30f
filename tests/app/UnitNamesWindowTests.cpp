// How the real window names the units: its title names a unit only while that unit is linked
// (a pull, a pull with another unit left, the User menu's windows opened after a pull), and the
// Device menu gives each listed unit its own model, linked or not.
#include "support/RealWindowFixture.h"

#include "app/SignInWindow.h"
#include "screens/kr/KRComponent.h"
#include "screens/vanta/VantaComponent.h"
#include "web/StoreSession.h"

using Model = SimUnitModel::Model;

namespace
{
    const juce::String waitingText ("Waiting for connection...");

    class UnitNames : public RealWindowFixture
    {
    protected:
        SimUnitServer& addNamedUnit (Model model, const char* serial, const char* name)
        {
            return addUnit (model, [serial, name] (SimUnitModel::Settings& s)
            {
                s.serial = serial;
                s.name = name;
            });
        }

        bool titleIs (const juce::String& title) const { return window().getName() == title; }

        static SignInWindow* signInWindow() { return dynamic_cast<SignInWindow*> (topModalWindow()); }

        /** Script steps: once the sign-in window is open, the window's title over a few of the
            shell's ticks; named is set when one of them named the unit. */
        static void watchTitleWhileSignInOpen (UserScript& user, const std::shared_ptr<bool>& named,
                                               const std::function<bool()>& namesUnit)
        {
            auto ticks = std::make_shared<std::unique_ptr<MouseDriver::TickCounter>>();
            user.waitUntil ("the sign-in window", [] { return signInWindow() != nullptr; })
                .then ("count the ticks from here", [ticks] { *ticks = std::make_unique<MouseDriver::TickCounter> (MainComponent::supervisorPeriodMs); })
                .waitUntil ("a few ticks with it open", [ticks, named, namesUnit]
                {
                    *named = *named || namesUnit();
                    return (*ticks)->fired >= 3;
                });
        }
    };
}

TEST_F (UnitNames, TheUserMenuAfterAPullLeavesThePulledUnitOutOfTheTitle)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    writeReturningUserSettings();
    auto& unit = addNamedUnit (Model::dxr, "0412345", "");
    startProgram();
    ASSERT_TRUE (waitFor ([this] { return titleIs ("Corvane D.X.R. - 0412345") && screenAs<VantaComponent>() != nullptr; }, 20000))
        << window().getName();

    pull (unit);
    ASSERT_TRUE (waitFor ([this] { return idleText() == waitingText; }, 10000)) << idleText();
    const auto namesUnit = [this] { return window().getName().contains ("D.X.R.") || window().getName().contains ("0412345"); };
    EXPECT_FALSE (namesUnit()) << window().getName();

    // Log In at once, the window looked at while it is open, then signed in.
    auto namedAtLogIn = std::make_shared<bool> (false);
    UserScript logIn;
    watchTitleWhileSignInOpen (logIn, namedAtLogIn, namesUnit);
    logIn.then ("sign in", []
    {
        auto& signIn = *signInWindow();
        click (signIn.mLoginEditor);
        type ("user@example.com");
        click (signIn.mPasswordEditor);
        type ("password");
        clickButton (signIn, "Log In");
    });
    logIn.start();
    ASSERT_TRUE (chooseMenuItem ("User", "Log In"));
    ASSERT_TRUE (logIn.finish()) << "waiting for " << logIn.getWaitingFor();
    EXPECT_FALSE (*namedAtLogIn) << "Log In named the pulled unit";

    ASSERT_TRUE (waitFor ([] { return gStoreLoggedIn.load() == 1 && topModalWindow() == nullptr; }, 20000));
    EXPECT_FALSE (namesUnit()) << window().getName();

    // Log Out opens the sign-in window again, the title looked at as before.
    auto namedAtLogOut = std::make_shared<bool> (false);
    UserScript logOut;
    logOut.waitUntil ("the question", [] { return findWindow ("Log Out") != nullptr; })
        .then ("yes", [] { clickButton (*findWindow ("Log Out"), "Yes"); });
    watchTitleWhileSignInOpen (logOut, namedAtLogOut, namesUnit);
    logOut.then ("cancel", [] { clickButton (*signInWindow(), "Cancel"); })
        .waitUntil ("the window gone", [] { return topModalWindow() == nullptr; });
    logOut.start();
    ASSERT_TRUE (chooseMenuItem ("User", "Log Out"));
    ASSERT_TRUE (logOut.finish()) << "waiting for " << logOut.getWaitingFor();
    EXPECT_FALSE (*namedAtLogOut) << "Log Out named the pulled unit";
    EXPECT_FALSE (namesUnit()) << window().getName();
}

// With two units, the selected one pulled: from the moment the view says it is waiting, the
// title no longer names that unit, until the program has taken the other.
TEST_F (UnitNames, ThePulledOneOfTwoUnitsLeavesTheTitleWithTheIdleView)
{
    auto& left = addNamedUnit (Model::kr404, "0110001", "Left rig");
    addNamedUnit (Model::orrel, "0620002", "Right rig");
    startProgram();
    ASSERT_TRUE (waitFor ([this] { return titleIs ("Corvane KR-404 - Left rig") && screenAs<KRComponent>() != nullptr; }, 20000))
        << window().getName();

    pull (left);
    bool waitingSeen = false;
    juce::String namedWhileWaiting;
    ASSERT_TRUE (waitFor ([&]
    {
        if (idleText() == waitingText)
        {
            waitingSeen = true;

            if (window().getName().contains ("Left rig"))
                namedWhileWaiting = window().getName();
        }

        return titleIs ("Corvane Orrel - Right rig") && screenAs<KRComponent>() != nullptr;
    }, 20000)) << window().getName();

    EXPECT_TRUE (waitingSeen);
    EXPECT_EQ (namedWhileWaiting, juce::String()) << "the pulled unit was named beside the waiting view";
}

// The unit not selected is named by its own model, before and after it has been linked.
TEST_F (UnitNames, TheDeviceMenuGivesEachUnitItsOwnModel)
{
    addNamedUnit (Model::kr404, "0110001", "KR One");
    addNamedUnit (Model::orrel, "0620002", "Orrel One");
    startProgram();
    ASSERT_TRUE (waitFor ([this] { return titleIs ("Corvane KR-404 - KR One") && screenAs<KRComponent>() != nullptr; }, 20000))
        << window().getName();

    // The menu shows what the last look for units found; the program keeps looking meanwhile.
    const juce::StringArray both { "KR One - KR-404", "Orrel One - Orrel" };
    juce::StringArray shown;
    const auto menuShowsBoth = [this, &both, &shown]
    {
        shown = openMenu ("Device");
        dismissMenus();
        return shown == both;
    };

    ASSERT_TRUE (waitFor (menuShowsBoth, 5000)) << shown.joinIntoString (" | ");

    ASSERT_TRUE (chooseMenuItem ("Device", "Orrel One - Orrel"));
    ASSERT_TRUE (waitFor ([this] { return titleIs ("Corvane Orrel - Orrel One") && screenAs<KRComponent>() != nullptr; }, 20000))
        << window().getName();
    EXPECT_TRUE (waitFor (menuShowsBoth, 5000)) << shown.joinIntoString (" | ");
}
