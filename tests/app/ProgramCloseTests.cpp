// The main window's close button in the real window while a screen's question is open: the
// question ends as cancelled, the screen's code after it runs on a screen that is still there
// however long it takes, and only then does the program close.
#include "KRRoadFixture.h"

#include "screens/kr/KRComponent.h"
#include "screens/kr/KRPresetManager.h"
#include "ui/CorvaneAlertWindow.h"

namespace
{
    class ProgramClose : public KRRoad
    {
    };
}

TEST_F (ProgramClose, TheCloseButtonWaitsForTheOpenQuestionsScreenCodeAndThenEndsTheProgram)
{
    returningUser ("0.75");
    auto& unit = addUnit (Model::kr404);
    startProgram();
    ASSERT_NE (waitForScreen<KRComponent>(), nullptr) << idleText();
    ASSERT_TRUE (chooseMenuItem ("Managers", "Preset manager"));
    auto* manager = waitForScreen<KRPresetManager>();
    ASSERT_NE (manager, nullptr);
    auto& list = manager->mUnitList;
    ASSERT_TRUE (waitFor ([&] { return list.isEnabled() && list.mRows.size() > 2; }));
    mouse().click (MouseDriver::rowBody (list, 1));
    ASSERT_TRUE (waitFor ([&] { return list.getNumSelectedRows() == 1; }));

    juce::Component::SafePointer<juce::Component> screenOfTheQuestion (manager);
    bool screenStayedWhileBusy = false;
    bool questionEndedWithTheClose = false;

    UserScript user;
    user.waitUntil ("the reset question", [] { return dynamic_cast<CorvaneAlertWindow*> (topModalWindow()) != nullptr; })
        .then ("the main window's close button, the machine then busy for a while", [&]
        {
            pressCloseButton (window());
            questionEndedWithTheClose = waitFor ([] { return topModalWindow() == nullptr; });

            // The question's loop cannot return until this does: a close that gave up waiting
            // for it would delete the screen under it meanwhile. Not a wait for the program,
            // the time a slow machine may take to come back out of the question.
            MouseDriver::pump (3000);
            screenStayedWhileBusy = screenOfTheQuestion != nullptr && ! hasProgramQuit();
        });
    user.start();

    // The question runs inside the screen's key handler, whose code goes on when it returns.
    press (juce::KeyPress (juce::KeyPress::deleteKey));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();
    EXPECT_TRUE (questionEndedWithTheClose);
    EXPECT_TRUE (screenStayedWhileBusy);

    // Then the program ends, its screens gone, nothing left running, the preset as it was.
    EXPECT_TRUE (waitFor ([this] { return hasProgramQuit(); }));
    EXPECT_EQ (screenOfTheQuestion, nullptr);
    EXPECT_EQ (window().getContentComponent(), nullptr);
    EXPECT_EQ (DialogRunner::getLoopDepth(), 0);
    EXPECT_EQ (unitPresetName (unit, 1), "PRESET 1");
}
