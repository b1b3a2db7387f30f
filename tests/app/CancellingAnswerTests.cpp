// Escape and a window's close button in the real window: each kind of the program's windows
// takes them as its cancelling answer ("Later", "No", "Cancel", the lone "OK"), whichever of
// its controls has the keyboard, and what that answer leaves is what the user finds.
#include "KREditorRoadFixture.h"

#include "app/SignInWindow.h"
#include "app/UpdateWindow.h"
#include "device/UserStore.h"
#include "screens/kr/KRImpulseManager.h"
#include "screens/kr/KRPresetManager.h"
#include "screens/vanta/VantaComponent.h"
#include "support/TestImpulseFiles.h"
#include "ui/CorvaneAlertWindow.h"
#include "ui/RenameDialogComponent.h"
#include "ui/ReplaceDialogComponent.h"
#include "web/DownloadUpdateThread.h"
#include "web/StoreSession.h"

namespace
{
    enum class Gesture { escape, closeButton };

    class CancellingAnswer;

    /** A window a user opens, and what its cancelling answer leaves. */
    struct WindowRoad
    {
        const char* name;
        /** Links what it needs, starts the program and does what opens the window; it returns
            once a window run in a loop of its own has been answered. */
        void (CancellingAnswer::*open)();
        juce::Component* (CancellingAnswer::*window)();
        bool (CancellingAnswer::*cancelled)();
        /** A panel over its screen has no frame of its own, so no close button. */
        bool hasCloseButton = true;
    };

    void PrintTo (const WindowRoad& road, std::ostream* os) { *os << road.name; }

    using Params = std::tuple<WindowRoad, Gesture>;

    class CancellingAnswer : public KREditorRoad,
                             public ::testing::WithParamInterface<Params>
    {
    public:
        // Help > Hotkeys: a message with one button, run without a loop of its own.
        void openHotkeys()
        {
            returningUser ("0.75");
            addUnit (Model::kr404);
            ASSERT_NE (openEditor(), nullptr);
            ASSERT_TRUE (chooseMenuItem ("Help", "Hotkeys"));
        }

        juce::Component* hotkeys()      { return findWindow ("HotKeys"); }
        bool noOpenDialog()             { return shell().getOpenDialog() == nullptr && keysGoToTheMainWindow(); }

        // A window without a loop of its own hands the keyboard back however it was answered:
        // the user's next key reaches the main window.
        bool keysGoToTheMainWindow()
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            return focused != nullptr && (focused == &window() || window().isParentOf (focused));
        }

        // User > Log In: a message with two buttons and fields, the keyboard in the e-mail field.
        void openSignIn()
        {
            returningUser ("0.75");
            startProgram();
            ASSERT_TRUE (chooseMenuItem ("User", "Log In"));
        }

        juce::Component* signIn()      { return dynamic_cast<SignInWindow*> (topModalWindow()); }
        bool notSignedIn()              { return topModalWindow() == nullptr && gStoreLoggedIn.load() == 0; }

        // User > Log Out: the question with "No" and "Yes".
        void openLogOut()
        {
            returningUser ("0.75");
            ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
            keepAccount();
            startProgram();
            ASSERT_TRUE (chooseMenuItem ("User", "Log Out"));
        }

        juce::Component* logOut()       { return findWindow ("Log Out"); }
        bool stillSignedIn()            { return topModalWindow() == nullptr && UserStore::getInstance()->hasCurrentUser(); }

        // User > Factory Reset on a Vanta: the first window of the sequence, "Cancel" and "Next >".
        void openFactoryReset()
        {
            returningUser ("0.75");
            ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
            keepAccount();
            addUnit (Model::vanta);
            startProgram();
            ASSERT_NE (waitForScreen<VantaComponent>(), nullptr) << idleText();
            ASSERT_TRUE (chooseMenuItem ("User", "Factory Reset"));
        }

        juce::Component* factoryReset() { return findWindow ("Factory Reset"); }
        bool noReset()                  { return noOpenDialog() && shell().getLastDialogCode() == 17; }

        // A unit without cabinets: the question with two wide buttons, whose answer that changes
        // nothing is the right one, "Load cabinets manually".
        void openCabinetQuestion()
        {
            returningUser ("0.75");
            addUnit (Model::kr404, [] (SimUnitModel::Settings& s) { s.usedCabinets = 0; });
            startProgram();
        }

        juce::Component* cabinetQuestion()  { return findWindow ("Cabinet installation window"); }
        bool cabinetsLeftToTheUser()        { return screenAs<KRImpulseManager>() != nullptr && MainTraitement::getInstance()->mLaunchedForUnit == 0; }

        // Help > Check for updates: the offer of a newer program, "Later" and "Download".
        void openUpdateOffer()
        {
            returningUser ("0.75");
            ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
            addUnit (Model::kr404);
            ASSERT_NE (openEditor(), nullptr);
            ASSERT_TRUE (chooseMenuItem ("Help", "Check for updates"));
        }

        juce::Component* updateOffer()  { return dynamic_cast<UpdateWindow*> (topModalWindow()); }
        bool updateDeclined()           { return getDownloadUpdateThread().programItem.state.load() == DownloadItem::declined; }

        // The preset manager's Delete on a unit row: the alert with "No" and "Yes".
        void openResetAlert()
        {
            returningUser ("0.75");
            unit = &addUnit (Model::kr404);
            startProgram();
            ASSERT_NE (waitForScreen<KRComponent>(), nullptr) << idleText();
            ASSERT_TRUE (chooseMenuItem ("Managers", "Preset manager"));
            auto* manager = waitForScreen<KRPresetManager>();
            ASSERT_NE (manager, nullptr);
            auto& list = manager->mUnitList;
            ASSERT_TRUE (waitFor ([&] { return list.isEnabled() && list.mRows.size() > 2; }));
            mouse().click (MouseDriver::rowBody (list, 1));
            ASSERT_TRUE (waitFor ([&] { return list.getNumSelectedRows() == 1; }));
            press (juce::KeyPress (juce::KeyPress::deleteKey));
        }

        juce::Component* alert()        { return dynamic_cast<CorvaneAlertWindow*> (topModalWindow()); }

        bool presetKept()
        {
            auto* manager = screenAs<KRPresetManager>();
            return manager != nullptr && manager->mQueue.isEmpty() && manager->mUnitList.isRowSelected (1)
                && unitPresetName (*unit, 1) == "PRESET 1";
        }

        // A user file dropped on a bank that already holds its name: the rename prompt.
        void openRenamePrompt()
        {
            returningUser ("0.75");
            unit = &addUnit (Model::kr404, [] (SimUnitModel::Settings& s) { s.usedUserSlots = 0; });
            unit->withModel ([] (SimUnitModel& m)
            {
                for (int i = 0; i < 2; ++i)
                {
                    auto* record = m.userSlots[0][(size_t) i].data();
                    record[0] = 1;
                    const juce::String name (i == 0 ? "Hall" : "Room");
                    std::fill (record + 3, record + 3 + 58, (uint8_t) 0);
                    std::memcpy (record + 3, name.toRawUTF8(), name.getNumBytesAsUTF8());
                }
            });
            const auto wav = TestImpulseFiles::writeRecording (impulseFolder().getChildFile ("Hall.wav"));

            startProgram();
            ASSERT_NE (waitForScreen<KRComponent>(), nullptr) << idleText();
            ASSERT_TRUE (chooseMenuItem ("Managers", "Memory manager"));
            auto* manager = waitForScreen<KRImpulseManager>();
            ASSERT_NE (manager, nullptr);
            click (manager->mUserButton);
            auto& tree = *dynamic_cast<juce::FileTreeComponent*> (manager->mBrowser->getDisplayComponent());
            const auto from = MouseDriver::treeRow (tree, wav);
            ASSERT_NE (from, juce::Point<int>());
            ASSERT_TRUE (waitFor ([&] { return ! manager->mUnitList.mRows.isEmpty() && manager->mUnitList.mRows[0].name == "Hall"; }));

            mouse().press (from);
            ASSERT_TRUE (waitFor ([&] { return tree.getNumSelectedItems() == 1 && manager->mBrowserRows.size() == 1; }));
            mouse().moveInSteps (MouseDriver::rowTopEdge (manager->mUnitList, 2));
            ASSERT_TRUE (waitFor ([&] { return manager->isDragAndDropActive() && manager->mUnitList.mDropRow == 2; }));
            mouse().drop();
        }

        juce::Component* renamePrompt() { return dynamic_cast<RenameDialogComponent*> (topModalWindow()); }

        bool userFilesKept()
        {
            auto* manager = screenAs<KRImpulseManager>();
            return manager != nullptr && manager->mUnitList.isEnabled() && unitUserName (1) == "Room" && unitUserName (2).isEmpty();
        }

        // A unit preset saved into a folder that holds a file of its name: the replace prompt.
        void openReplacePrompt()
        {
            returningUser ("0.75");
            addUnit (Model::kr404);
            ASSERT_TRUE (existingPreset().replaceWithText ("the user's own"));
            startProgram();
            ASSERT_NE (waitForScreen<KRComponent>(), nullptr) << idleText();
            ASSERT_TRUE (chooseMenuItem ("Managers", "Preset manager"));
            auto* manager = waitForScreen<KRPresetManager>();
            ASSERT_NE (manager, nullptr);
            auto& tree = *dynamic_cast<juce::FileTreeComponent*> (manager->mBrowser->getDisplayComponent());
            auto& list = manager->mUnitList;
            ASSERT_TRUE (waitFor ([&] { return list.mRows.size() > 3 && list.isEnabled(); }));

            const auto from = MouseDriver::rowBody (list, 3);
            mouse().click (from);
            mouse().drag (from, MouseDriver::on (tree, { tree.getWidth() / 2, tree.getHeight() - 10 }));
        }

        juce::Component* replacePrompt() { return dynamic_cast<ReplaceDialogComponent*> (topModalWindow()); }

        bool presetFileKept()
        {
            // Neither replaced nor saved beside it under another name.
            return screenAs<KRPresetManager>() != nullptr && topModalWindow() == nullptr
                && existingPreset().loadFileAsString() == "the user's own"
                && presetFolder().findChildFiles (juce::File::findFiles, false).size() == 1;
        }

        // SAVE on the editor: the panel over it, its name field holding the keyboard.
        void openSavePanel()
        {
            returningUser ("0.75");
            unit = &addUnit (Model::kr404);
            auto* editor = openEditor();
            ASSERT_NE (editor, nullptr);
            ASSERT_NE (KREditorRoad::openSavePanel (*editor, true), nullptr);
        }

        juce::Component* savePanel()
        {
            auto* editor = screenAs<KRComponent>();
            auto* panel = editor != nullptr ? childOfType<SavePresetComp> (*editor) : nullptr;
            return panel != nullptr && panel->isShowing() ? panel : nullptr;
        }

        bool nothingSaved()             { return screenAs<KRComponent>() != nullptr && unitPresetName (*unit, 0) == "PRESET 0"; }

        // STORE without an account: the store's log-in window.
        void openStoreLogIn()
        {
            returningUser ("0.75");
            ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
            addUnit (Model::kr404);
            auto* editor = openEditor();
            ASSERT_NE (editor, nullptr);
            click (*findChildNamed (*editor, "Vendory Button"));
        }

        juce::Component* storeLogIn()   { return dynamic_cast<VendoryLoginWindow*> (topModalWindow()); }
        bool storeNotEntered()          { return screenAs<KRComponent>() != nullptr && gStoreLoggedIn.load() == 0; }

    protected:
        static void keepAccount()
        {
            UserStore::setDefaultUserState (UserStore::present);
            ASSERT_EQ (UserStore::getInstance()->saveUser ({ 1, "user@example.com", "password", {} }), UserStore::saved);
            UserStore::deleteInstance();
            UserStore::setDefaultUserState (UserStore::notRead);
        }

        juce::File existingPreset() const   { return presetFolder().getChildFile ("PRESET 3.cvn"); }

        juce::String unitUserName (int slot) const
        {
            juce::String name;
            unit->withModel ([&] (SimUnitModel& m)
            {
                const auto& record = m.userSlots[0][(size_t) slot];

                if (record[0] != 0)
                    name = juce::String ((const char*) record.data() + 3).trimEnd();
            });
            return name;
        }

        SimUnitServer* unit = nullptr;
    };

    const WindowRoad roads[] = {
        { "HotkeysMessage", &CancellingAnswer::openHotkeys, &CancellingAnswer::hotkeys, &CancellingAnswer::noOpenDialog },
        { "SignInWithFields", &CancellingAnswer::openSignIn, &CancellingAnswer::signIn, &CancellingAnswer::notSignedIn },
        { "LogOutQuestion", &CancellingAnswer::openLogOut, &CancellingAnswer::logOut, &CancellingAnswer::stillSignedIn },
        { "VantaFactoryReset", &CancellingAnswer::openFactoryReset, &CancellingAnswer::factoryReset, &CancellingAnswer::noReset },
        { "CabinetQuestionWithLongButtons", &CancellingAnswer::openCabinetQuestion, &CancellingAnswer::cabinetQuestion,
          &CancellingAnswer::cabinetsLeftToTheUser },
        { "UpdateOffer", &CancellingAnswer::openUpdateOffer, &CancellingAnswer::updateOffer, &CancellingAnswer::updateDeclined },
        { "ResetAlert", &CancellingAnswer::openResetAlert, &CancellingAnswer::alert, &CancellingAnswer::presetKept },
        { "RenamePrompt", &CancellingAnswer::openRenamePrompt, &CancellingAnswer::renamePrompt, &CancellingAnswer::userFilesKept },
        { "ReplacePrompt", &CancellingAnswer::openReplacePrompt, &CancellingAnswer::replacePrompt, &CancellingAnswer::presetFileKept },
        { "SavePanel", &CancellingAnswer::openSavePanel, &CancellingAnswer::savePanel, &CancellingAnswer::nothingSaved, false },
        { "StoreLogIn", &CancellingAnswer::openStoreLogIn, &CancellingAnswer::storeLogIn, &CancellingAnswer::storeNotEntered },
    };

    std::string caseName (const ::testing::TestParamInfo<Params>& info)
    {
        return std::string (std::get<0> (info.param).name)
             + (std::get<1> (info.param) == Gesture::escape ? "Escape" : "CloseButton");
    }
}

TEST_P (CancellingAnswer, EscapeAndTheCloseButtonGiveTheWindowsCancellingAnswer)
{
    const auto& road = std::get<0> (GetParam());
    const auto gesture = std::get<1> (GetParam());

    if (gesture == Gesture::closeButton && ! road.hasCloseButton)
        GTEST_SKIP() << "a panel over its screen has no frame of its own";

    juce::Component::SafePointer<juce::Component> shown;
    UserScript user;
    user.waitUntil ("the window", [&]
        {
            shown = (this->*road.window)();
            return shown != nullptr && shown->isShowing();
        })
        .then (gesture == Gesture::escape ? "Escape" : "the close button", [&]
        {
            if (gesture == Gesture::escape)
                press (juce::KeyPress (juce::KeyPress::escapeKey));
            else
                pressCloseButton (*shown);
        })
        .waitUntil ("the window gone", [&] { return shown == nullptr || ! shown->isShowing(); });
    user.start (60000);

    (this->*road.open)();
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();
    EXPECT_TRUE (waitFor ([&] { return (this->*road.cancelled)(); }, 10000));
}

INSTANTIATE_TEST_SUITE_P (Windows, CancellingAnswer,
                          ::testing::Combine (::testing::ValuesIn (roads),
                                              ::testing::Values (Gesture::escape, Gesture::closeButton)),
                          caseName);

namespace
{
    // The factory reset's first window is about the linked unit: a pull ends it as its Cancel does.
    class UnitBoundQuestion : public CancellingAnswer {};
}

TEST_F (UnitBoundQuestion, TheFactoryResetGoesWithItsUnitAndNothingFollowsIt)
{
    UserScript user;
    user.waitUntil ("the window", [this] { return factoryReset() != nullptr && factoryReset()->isShowing(); })
        .then ("pull the cable", [this] { pull (*units.back()); })
        .waitUntil ("the window gone", [this] { return factoryReset() == nullptr; });
    user.start (60000);

    openFactoryReset();
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();
    ASSERT_TRUE (waitFor ([this] { return idleText() == "Waiting for connection..."; })) << idleText();

    // Plugged back, the unit is edited: no step of the reset comes back with it.
    ASSERT_TRUE (plugBack (*units.back()));
    ASSERT_NE (waitForScreen<VantaComponent>(), nullptr) << idleText();
    ASSERT_TRUE (MouseDriver::deliverPosted());
    EXPECT_EQ (topModalWindow(), nullptr) << visibleText (*topModalWindow());
    EXPECT_EQ (factoryReset(), nullptr);
}
