// The program in its real window while the user's hand and the unit's cable do what they
// like: prompts open when the unit goes, menus that list nothing, and a unit pulled and
// plugged back, each through the window's peer against simulated units.
#include "support/RealWindowFixture.h"
#include "support/TestImpulseFiles.h"

#include "device/FileNames.h"
#include "screens/kr/KRComponent.h"
#include "screens/kr/KRImpulseManager.h"
#include "screens/kr/KRPresetManager.h"
#include "screens/vanta/VantaComponent.h"
#include "screens/vanta/VantaImpulseManager.h"
#include "screens/vanta/VantaPresetManager.h"
#include "ui/CorvPopupMenuWindow.h"
#include "ui/CorvaneAlertWindow.h"
#include "ui/RenameDialogComponent.h"

using Model = SimUnitModel::Model;

namespace
{
    const juce::String waitingText ("Waiting for connection...");

    // Writes a slot record's name field, bytes 3 to 60. The field is cleared first so no tail of a
    // longer old name remains: "Hall" fills bytes 3 to 6 and leaves 54 zeros. Longer names are cut
    // at 58 bytes, counted in UTF-8 bytes and not characters, and a name of 58 bytes or more has
    // no zero after it inside the field. The record must hold at least 61 bytes.
    void putName (uint8_t* record, const juce::String& name)
    {
        std::fill (record + 3, record + 3 + 58, (uint8_t) 0);
        std::memcpy (record + 3, name.toRawUTF8(), juce::jmin ((size_t) 58, name.getNumBytesAsUTF8()));
    }

    class PulledUnit : public RealWindowFixture
    {
    protected:
        // Creates the folder on first use, so a test can write a recording into it before the
        // program is started.
        juce::File userFolder() const
        {
            auto folder = dataDir.getFolder().getChildFile (FileNames::impulsesFolderName);
            folder.createDirectory();
            return folder;
        }
    };
}

TEST_F (PulledUnit, EveryMenuOpensAfterTheEmptyDeviceMenu)
{
    startProgram();
    ASSERT_TRUE (waitFor ([this] { return idleText() == waitingText; }));

    // No unit: the Device menu says so instead of opening nothing.
    const auto device = openMenu ("Device");
    EXPECT_EQ (device, juce::StringArray { "No unit found" });
    // The entry is there to be read only: choosing it must fail, unlike the entry of a real unit.
    EXPECT_FALSE (chooseMenuItem ("Device", "No unit found"));

    // Device comes last as well, so the empty menu is opened a second time after the others have
    // had their turn.
    for (auto* menu : { "File", "Help", "View", "Device" })
        EXPECT_FALSE (openMenu (menu).isEmpty()) << menu;

    dismissMenus();

    // A unit comes: its menu lists it.
    addUnit (Model::kr404);
    ASSERT_NE (waitForScreen<KRComponent>(), nullptr) << idleText();
    EXPECT_EQ (openMenu ("Device").size(), 1);
    dismissMenus();
}

namespace
{
    /** What the rename road uses of a family's memory manager. */
    struct MemoryManagerParts
    {
        // The pointers stay null when the screen is not the family's manager, which is what the
        // test polls for. They point into the live screen, so they must not be used once the unit
        // is pulled.
        juce::DragAndDropContainer* container = nullptr;
        CorvaneListBox* unitList = nullptr;
        juce::FileBrowserComponent* browser = nullptr;
        // A function and not a number, because the selection changes after the parts are taken:
        // each call counts the files picked at that moment.
        std::function<int()> pickedFiles;
    };

    // One row of the rename test's table: the model to simulate, how to reach its manager's parts,
    // and the whole message expected after the pull.
    struct MemoryManagerFamily
    {
        const char* name;
        Model model;
        const char* userBankButton;
        std::function<MemoryManagerParts (juce::Component*)> parts;
        const char* stopMessage;
    };

    // GoogleTest finds this by the argument's type and prints the name in its reports in place of
    // the struct's raw bytes. It has to stay in the same namespace as the struct.
    void PrintTo (const MemoryManagerFamily& f, std::ostream* out) { *out << f.name; }

    const MemoryManagerFamily memoryManagers[] = {
        { "KR404", Model::kr404, "User button",
          [] (juce::Component* screen)
          {
              // The cast gives null while another screen is up, so the caller can simply ask again
              // until the manager has opened.
              auto* m = dynamic_cast<KRImpulseManager*> (screen);
              return m == nullptr ? MemoryManagerParts {}
                                  : MemoryManagerParts { m, &m->mUnitList, m->mBrowser.get(), [m] { return m->mBrowserRows.size(); } };
          },
          "The Corvane device was disconnected.\n\nDone: 0 of 1\nNot done: Hall.wav to slot 3" },
        { "Vanta", Model::vanta, "KurWav button 0",
          [] (juce::Component* screen)
          {
              auto* m = dynamic_cast<VantaImpulseManager*> (screen);
              return m == nullptr ? MemoryManagerParts {}
                                  : MemoryManagerParts { m, &m->mDeviceList, m->mBrowser.get(), [m] { return m->mSelectedUserFiles.size(); } };
          },
          "The connection to your Corvane device was lost.\n\nBank 0 of your Corvane device:\nWritten: none\nNot written: 3 Hall" },
    };

    class PulledUnitUnderRename : public PulledUnit,
                                  public ::testing::WithParamInterface<MemoryManagerFamily>
    {
    };
}

// A WAV whose name the user bank holds already, dropped on it: while the rename prompt is
// open the cable goes. The prompt closes with its screen, the user is told the file was not
// written, and the program links again when the unit comes back.
TEST_P (PulledUnitUnderRename, APullWhileTheRenamePromptIsOpenSaysTheFileWasNotWritten)
{
    const auto& family = GetParam();
    writeReturningUserSettings();
    // The unit starts with no user slot in use, so the two filled below are the only ones and the
    // third is free for the drop.
    auto& unit = addUnit (family.model, [] (SimUnitModel::Settings& s) { s.usedUserSlots = 0; });
    unit.withModel ([] (SimUnitModel& m)
    {
        for (int i = 0; i < 2; ++i)
        {
            // The first byte marks the slot as filled. The check near the end reads the same byte
            // of the third slot, where 0 means that nothing was written.
            m.userSlots[0][(size_t) i][0] = 1;
            putName (m.userSlots[0][(size_t) i].data(), i == 0 ? "Hall" : "Room");
        }
    });
    const auto wav = TestImpulseFiles::writeRecording (userFolder().getChildFile ("Hall.wav"));

    startProgram();
    ASSERT_TRUE (waitForLinkedScreen()) << idleText();
    ASSERT_TRUE (chooseMenuItem ("Managers", "Memory manager"));
    MemoryManagerParts manager;
    ASSERT_TRUE (waitFor ([&] { manager = family.parts (screen()); return manager.unitList != nullptr; }, 15000)) << idleText();

    click (*findButton (*screen(), family.userBankButton));
    auto* tree = dynamic_cast<juce::FileTreeComponent*> (manager.browser->getDisplayComponent());
    ASSERT_NE (tree, nullptr);
    auto& list = *manager.unitList;
    // The unit's files are listed once their names have come.
    ASSERT_TRUE (waitFor ([&] { return ! list.mRows.isEmpty() && list.mRows[0].name.trimEnd() == "Hall" && list.isEnabled(); }))
        << (list.mRows.isEmpty() ? juce::String() : list.mRows[0].name);
    // A default point stands for a row that was not found, hence the check before the mouse is
    // pressed there.
    const auto from = MouseDriver::treeRow (*tree, wav);
    ASSERT_NE (from, juce::Point<int>());

    // While the clash's prompt is open, the cable goes; the prompt closes with its screen.
    bool promptSeen = false;
    // The script is started before the drag, so it is already watching when the drop opens the
    // prompt. Its steps hold references to locals of this test, which therefore have to be
    // declared before it.
    UserScript user;
    user.waitUntil ("the rename prompt", [&] { return dynamic_cast<RenameDialogComponent*> (topModalWindow()) != nullptr; })
        .then ("pull the unit", [&] { promptSeen = true; pull (unit); })
        .waitUntil ("the idle view", [&] { return idleText() == waitingText; });
    user.start();

    // The button stays down from here to drop(); the file must be picked before the pointer moves,
    // or the drag would carry nothing.
    mouse().press (from);
    EXPECT_TRUE (waitFor ([&] { return tree->getNumSelectedItems() == 1 && manager.pickedFiles() == 1; }))
        << "the press did not pick the file";
    // Rows count from 0: "Hall" and "Room" are rows 0 and 1, so row 2 is the first free one, which
    // the KR404 message calls slot 3.
    mouse().moveInSteps (MouseDriver::rowTopEdge (list, 2));
    EXPECT_TRUE (waitFor ([&] { return manager.container->isDragAndDropActive() && list.mDropRow == 2; }))
        << "no drag over the unit's third row";
    mouse().drop();
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();
    EXPECT_TRUE (promptSeen);

    // One message says what the drop did not do; nothing reached the unit.
    ASSERT_TRUE (waitFor ([] { return ! warnings().isEmpty(); })) << messageWindowTexts().joinIntoString ("\n--\n");
    // Messages already posted are delivered first, so that a second window on its way would be
    // seen by the count below.
    ASSERT_TRUE (MouseDriver::deliverPosted());
    EXPECT_EQ (warningTexts().joinIntoString ("\n--\n"), juce::String (family.stopMessage));
    EXPECT_EQ (messageWindowTexts().size(), 1) << messageWindowTexts().joinIntoString ("\n--\n");
    unit.withModel ([] (SimUnitModel& m) { EXPECT_EQ (m.userSlots[0][2][0], 0); });

    for (auto* warning : warnings())
        clickButton (*warning, "OK");

    EXPECT_TRUE (waitFor ([] { return warnings().isEmpty(); }));
    EXPECT_EQ (topModalWindow(), nullptr);
    // No dialog loop may still be running, even when no modal window is left to show it.
    EXPECT_EQ (DialogRunner::getLoopDepth(), 0);

    // It links again when it comes back.
    ASSERT_TRUE (plugBack (unit));
    EXPECT_TRUE (waitForLinkedScreen()) << idleText();
}

// The family's name becomes part of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P (Families, PulledUnitUnderRename, ::testing::ValuesIn (memoryManagers),
                          [] (const auto& info) { return std::string (info.param.name); });

namespace
{
    /** A manager whose unit list asks before it erases or resets what is selected. */
    struct ManagerPrompt
    {
        Model model;
        const char* manager;
        // Gives the manager's unit list, or null while another screen is showing.
        std::function<CorvaneListBox* (juce::Component*)> unitList;
    };

    // The model is printed too because two of the cases share the text "Preset manager".
    void PrintTo (const ManagerPrompt& c, std::ostream* out) { *out << c.manager << " of model " << (int) c.model; }

    // Turns a pointer to a list member into a lookup on whatever screen is up. The manager's type
    // is deduced from the member, so &KRPresetManager::mUnitList also selects the class the screen
    // is cast to.
    template <typename Manager>
    std::function<CorvaneListBox* (juce::Component*)> listOf (CorvaneListBox Manager::*list)
    {
        return [list] (juce::Component* screen) -> CorvaneListBox*
        {
            auto* manager = dynamic_cast<Manager*> (screen);
            return manager != nullptr ? &(manager->*list) : nullptr;
        };
    }

    class PulledUnitUnderQuestion : public PulledUnit,
                                    public ::testing::WithParamInterface<ManagerPrompt>
    {
    };
}

TEST_P (PulledUnitUnderQuestion, EraseQuestionOpenWhenTheUnitGoesClosesAndTheProgramLinksAgain)
{
    const auto& c = GetParam();
    writeReturningUserSettings();
    auto& unit = addUnit (c.model);
    startProgram();
    ASSERT_TRUE (waitForLinkedScreen()) << idleText();
    ASSERT_TRUE (chooseMenuItem ("Managers", c.manager));

    CorvaneListBox* list = nullptr;
    // The list is fetched anew at each look, since the manager may not be open yet. More than two
    // rows means the unit's entries are in and row 1, clicked below, exists.
    ASSERT_TRUE (waitFor ([&] { list = c.unitList (screen()); return list != nullptr && list->getNumRows() > 2; }, 15000));

    // A row of the unit's list picked, and Delete asks first.
    mouse().click (MouseDriver::rowBody (*list, 1));
    ASSERT_TRUE (waitFor ([&] { return list->getNumSelectedRows() == 1; }));

    // Started before the Delete key is sent, so the pull comes while the question is open and
    // nobody has answered it.
    UserScript user;
    user.waitUntil ("the erase question", [&] { return dynamic_cast<CorvaneAlertWindow*> (topModalWindow()) != nullptr; })
        .then ("pull the unit", [&] { pull (unit); })
        .waitUntil ("the idle view", [&] { return idleText() == waitingText; });
    user.start();
    press (juce::KeyPress (juce::KeyPress::deleteKey));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    EXPECT_EQ (topModalWindow(), nullptr);
    EXPECT_EQ (DialogRunner::getLoopDepth(), 0);

    ASSERT_TRUE (plugBack (unit));
    EXPECT_TRUE (waitForLinkedScreen()) << idleText();
}

// The dxr case expects the Vanta family's preset manager class. No name generator is given, as the
// manager texts contain spaces, which test names cannot; the cases are told apart by index.
INSTANTIATE_TEST_SUITE_P (Managers, PulledUnitUnderQuestion,
                          ::testing::Values (ManagerPrompt { Model::kr404, "Preset manager", listOf (&KRPresetManager::mUnitList) },
                                             ManagerPrompt { Model::vanta, "Memory manager", listOf (&VantaImpulseManager::mDeviceList) },
                                             ManagerPrompt { Model::dxr, "Preset manager", listOf (&VantaPresetManager::mDeviceList) }));


TEST_F (PulledUnit, AListOpenOnTheEditorClosesWithItWhenTheUnitGoes)
{
    auto& unit = addUnit (Model::vanta);
    startProgram();
    auto* editor = waitForScreen<VantaComponent>();
    ASSERT_NE (editor, nullptr) << idleText();

    // The cabinet selector's list, opened by a click as a user opens it.
    auto menuWindows = []
    {
        int count = 0;
        auto& desktop = juce::Desktop::getInstance();

        // Menu windows are found as top-level components of the desktop, not as children of the
        // editor, so one that stays open after the editor has gone is still counted.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            count += dynamic_cast<juce::CorvPopupMenu::Window*> (desktop.getComponent (i)) != nullptr ? 1 : 0;

        return count;
    };

    auto* selector = findChildNamed (*editor, "Cab Box");
    ASSERT_NE (selector, nullptr);
    click (*selector);
    ASSERT_TRUE (waitFor ([&] { return menuWindows() > 0; })) << "the list did not open";

    pull (unit);
    // The editor goes with the unit: from here on neither editor nor selector may be used.
    ASSERT_TRUE (waitFor ([this] { return idleText() == waitingText; }, 10000)) << idleText();
    // Waited for separately, because the idle view can appear a moment before the list's window
    // has left the desktop.
    EXPECT_TRUE (waitFor ([&] { return menuWindows() == 0; })) << "the list outlived its screen";

    ASSERT_TRUE (plugBack (unit));
    EXPECT_NE (waitForScreen<VantaComponent>(), nullptr) << idleText();
}
