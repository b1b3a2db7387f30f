// Trying the program against the web stand-in as its README walks it: the connection test
// at start-up, the maker's cabinets this computer lacks offered, downloaded with a word of
// success and listed by the memory manager.
#include "support/RealWindowFixture.h"

#include "app/DownloadMissingCabWindow.h"
#include "device/FileNames.h"
#include "device/MainTraitement.h"
#include "screens/vanta/VantaComponent.h"
#include "screens/vanta/VantaImpulseManager.h"

using Model = SimUnitModel::Model;

namespace
{
    // Each test here serves the web fixture folder, adds a simulated Vanta unit with firmware 3.25
    // and starts the program. The modal windows are answered by a UserScript, while the test's own
    // thread of steps goes on with the menus.
    class StandInWalk : public RealWindowFixture
    {
    protected:
        void SetUp() override
        {
            RealWindowFixture::SetUp();
            // Written in SetUp, so the file is in place before any test calls startProgram.
            writeProgramFile (FileNames::deviceConfigFileName,
                              "<Duzude Version=\"2\"><UpdateAlert value=\"0\"/>"
                              "<ShowWelcomeMemoryManagerWindow value=\"0\"/></Duzude>");
        }

        // Does nothing when no modal window is up. A step whose window has already gone then
        // presses nothing, instead of following a null pointer, and the script's next wait is what
        // fails.
        static void clickOnTop (const juce::String& button)
        {
            if (auto* top = topModalWindow())
                clickButton (*top, button);
        }
    };
}

TEST_F (StandInWalk, TheMakersMissingCabinetsComeInAndTheMemoryManagerListsThem)
{
    // The web side has to answer before the program starts, because the program sends its first
    // request while starting and the log is searched for it below.
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    addUnit (Model::vanta, [] (SimUnitModel::Settings& s) { s.firmwareMajor = 3; s.firmwareMinor = 25; });
    startProgram();
    ASSERT_NE (waitForScreen<VantaComponent>(), nullptr) << idleText();

    // The program asked whether the service is there as it started.
    EXPECT_TRUE (waitFor ([this] { return web->getRequestLog().joinIntoString ("\n").contains ("&opt=ti "); }));

    UserScript user;
    user.waitUntil ("the program's offer", [] { return topText().contains ("Corvane Duzude is available for download."); })
        .then ("Later", [] { clickOnTop ("Later"); })
        .waitUntil ("the missing cabinets", [] { return dynamic_cast<DownloadMissingCabWindow*> (topModalWindow()) != nullptr; })
        .then ("Download", [] { clickOnTop ("Download"); })
        .waitUntil ("the word of success", [] { return topText().contains (DownloadMissingCabWindow::successText); })
        .then ("OK", [] { clickOnTop ("OK"); })
        .waitUntil ("no window", [] { return topModalWindow() == nullptr; });
    // Started before the menu choice that brings up the first window, so the script is already
    // watching when the offer appears.
    user.start (60000);
    ASSERT_TRUE (chooseMenuItem ("Help", "Check for updates"));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    // Opened after finish(), whose last step waits until no modal window is left to stand in the
    // way of the menus.
    ASSERT_TRUE (chooseMenuItem ("Managers", "Memory manager"));
    auto* manager = waitForScreen<VantaImpulseManager>();
    ASSERT_NE (manager, nullptr);

    // Reads the manager's rows afresh at each call, so the wait below sees the list as it fills
    // and a failure prints what it held at the end.
    const auto listed = [manager]
    {
        juce::StringArray names;

        for (const auto& row : manager->mLocalList.mRows)
            names.add (row.name);

        return names;
    };

    // The count is waited for first, as the rows may come late. The comparison after it is exact,
    // in names and in order.
    EXPECT_TRUE (waitFor ([&] { return listed().size() == 3; })) << listed().joinIntoString (", ");
    EXPECT_EQ (listed(), juce::StringArray ({ "2x10 Closed Bass Mid", "2x18 Closed Bass Thunder", "4x6 Closed Micro" }));
}

// The script stops once the window is open and leaves it unanswered, so that pulling the unit is
// what closes it.
TEST_F (StandInWalk, TheMissingCabinetsWindowGoesWithItsUnit)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    auto& unit = addUnit (Model::vanta, [] (SimUnitModel::Settings& s) { s.firmwareMajor = 3; s.firmwareMinor = 25; });
    startProgram();
    ASSERT_NE (waitForScreen<VantaComponent>(), nullptr) << idleText();

    UserScript user;
    user.waitUntil ("the program's offer", [] { return topText().contains ("Corvane Duzude is available for download."); })
        .then ("Later", [] { clickOnTop ("Later"); })
        .waitUntil ("the missing cabinets", [] { return dynamic_cast<DownloadMissingCabWindow*> (topModalWindow()) != nullptr; });
    user.start (60000);
    ASSERT_TRUE (chooseMenuItem ("Help", "Check for updates"));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    // Pulled, the window closes as its Later would, and nothing is downloaded.
    pull (unit);
    // Both conditions must hold at the same moment: the window has gone and the idle view is in
    // place with its waiting text.
    ASSERT_TRUE (waitFor ([this] { return topModalWindow() == nullptr && idleText() == "Waiting for connection..."; }))
        << topText() << " / " << idleText();
    // The log is joined into one string because StringArray::contains looks for a whole entry
    // equal to its argument, while here a part of an entry has to be found.
    EXPECT_FALSE (web->getRequestLog().joinIntoString ("\n").contains (".vkcab"))
        << web->getRequestLog().joinIntoString ("\n");
}

TEST_F (StandInWalk, TheMissingCabinetsWindowOpensCentredOnTheProgramAtEveryScale)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    addUnit (Model::vanta, [] (SimUnitModel::Settings& s) { s.firmwareMajor = 3; s.firmwareMinor = 25; });
    startProgram();
    ASSERT_NE (waitForScreen<VantaComponent>(), nullptr) << idleText();

    for (auto* size : { "S", "M", "XL" })
    {
        SCOPED_TRACE (size);
        ASSERT_TRUE (setScale (size));
        // Put back to 0 on each pass, since one run of the program is asked for the same window at
        // three scales.
        MainTraitement::getInstance()->mMissingCabinetWindowShown = 0;

        // Declared before the script, which holds a reference to it and fills it in while running.
        juce::Rectangle<int> shownAt;
        UserScript user;
        user.waitUntil ("the program's offer", [] { return topText().contains ("Corvane Duzude is available for download."); })
            .then ("Later", [] { clickOnTop ("Later"); })
            .waitUntil ("the missing cabinets", [] { return dynamic_cast<DownloadMissingCabWindow*> (topModalWindow()) != nullptr; })
            .then ("a look at where it is, and Later", [&shownAt]
            {
                // The bounds are taken before the click, because the click closes the window and
                // it can't be measured afterwards.
                shownAt = topModalWindow()->getScreenBounds();
                clickOnTop ("Later");
            })
            .waitUntil ("no window", [] { return topModalWindow() == nullptr; });
        user.start (60000);
        ASSERT_TRUE (chooseMenuItem ("Help", "Check for updates"));
        ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

        // Centred on the program's view as its other windows are, and wholly on the display
        // where the view is smaller than the window.
        const auto view = shell().getScreenBounds();
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        // Built from the window's own rectangle, so its place is tested and not its size. For
        // example, a window 400 wide over a view centred at x = 150 would start at -50; on a
        // display whose user area starts at 0 it is moved to 12, the margin left by reduced (12).
        const auto expected = shownAt.withCentre (view.getCentre()).constrainedWithin (screen.reduced (12));
        // Two pixels of straight-line distance are allowed, which leaves room for the rounding of
        // halves when a size is odd.
        EXPECT_LE (shownAt.getPosition().getDistanceFrom (expected.getPosition()), 2)
            << shownAt.toString() << " over the view at " << view.toString();
    }
}
