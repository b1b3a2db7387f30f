/*
 * Tests two combo boxes by handing them mouse, wheel and key events made here, then reading the
 * selected item or path. Files to list come from a temporary folder tree that each test builds for
 * itself. Where a press opens a menu, the call returns only once the menu has closed, so the code
 * that works the menu is posted to the message queue beforehand. The last tests feed a folder
 * level to the box directly, without any menu.
 */
#include "DialogTestSupport.h"
#include "support/TestDataDir.h"

#include "ui/CorvPopupMenuWindow.h"
#include "ui/CorvaneComboBox.h"
#include "ui/PopupParam.h"
#include "ui/SubMenuComboBox.h"

namespace
{
    // Builds a single click without movement: the press and current positions are both 5, 5. The
    // component given is both the event's target and its origin, which is what lets a test pretend
    // that the event came from elsewhere.
    juce::MouseEvent mouseEventOn (juce::Component& component, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                 0.0f, &component, &component, now, { 5.0f, 5.0f }, now, 1, false };
    }

    // A vertical movement only; in these tests a negative delta steps down the list and a positive
    // one steps up.
    juce::MouseWheelDetails wheel (float deltaY)
    {
        return { 0.0f, deltaY, false, false, false };
    }

    // Owns a folder for the length of one test. The root member is initialised before the
    // constructor body runs, so the folder has its unique path by the time it is created, and the
    // destructor removes it with everything in it.
    class TempTree
    {
    public:
        TempTree()  { root.createDirectory(); }
        ~TempTree() { root.deleteRecursively(); }

        juce::File make (const juce::String& relativePath)
        {
            auto file = root.getChildFile (relativePath);
            // Writing the file does not create missing folders, so "A/B/b1.cvn" needs A and B made
            // first.
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("x");
            return file;
        }

        juce::File root = TestDataDir::makeUniqueTempFolder ("combo-tree");
    };
}

//==============================================================================
struct WheelCase
{
    const char* name;
    // One flag per item, in list order. Start and expected are positions from 0, while the item
    // ids run from 1, as id 0 means no selection in a JUCE combo box.
    juce::Array<bool> enabled;
    int start;
    float delta;
    int expected;
};

class CorvaneComboBoxWheel : public ::testing::TestWithParam<WheelCase> {};

TEST_P (CorvaneComboBoxWheel, StepsToTheNextEnabledItem)
{
    const auto& param = GetParam();
    CorvaneComboBox box ("files", false, nullptr, false);

    for (int i = 0; i < param.enabled.size(); ++i)
    {
        box.addItem ("Item " + juce::String (i + 1), i + 1);
        box.setItemEnabled (i + 1, param.enabled[i]);
    }

    box.setSelectedItemIndex (param.start, juce::dontSendNotification);
    box.mouseWheelMove (mouseEventOn (box), wheel (param.delta));

    EXPECT_EQ (box.getSelectedItemIndex(), param.expected);
}

// In the first case the step down from position 0 passes the disabled 1 and 2 and lands on 3. With
// every item disabled the search must end by itself and leave position 1 selected.
INSTANTIATE_TEST_SUITE_P (Steps, CorvaneComboBoxWheel, ::testing::Values (
    WheelCase { "DownSkipsDisabledItems", { true, false, false, true }, 0, -1.0f, 3 },
    WheelCase { "UpWrapsToTheEnd", { true, true, true }, 0, 1.0f, 2 },
    WheelCase { "DownWrapsToTheStart", { true, true, true }, 2, -1.0f, 0 },
    WheelCase { "AllDisabledStaysPut", { false, false, false }, 1, -1.0f, 1 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (CorvaneComboBox, WheelOverAChildComponentIsIgnored)
{
    CorvaneComboBox box ("files", false, nullptr, false);
    box.addItem ("One", 1);
    box.addItem ("Two", 2);
    box.setSelectedId (1, juce::dontSendNotification);
    juce::Label other;

    // The box receives the event, but its target is the label. The same delta aimed at the box
    // would have moved the selection to id 2.
    auto event = mouseEventOn (other);
    box.mouseWheelMove (event, wheel (-1.0f));

    EXPECT_EQ (box.getSelectedId(), 1);
}

TEST (CorvaneComboBox, LetterJumpsToTheFirstItemStartingWithItsCapital)
{
    CorvaneComboBox box ("files", false, nullptr, false);
    box.addItem ("bass", 1);
    box.addItem ("Bright", 2);
    box.addItem ("2nd take", 3);
    box.setSelectedId (1, juce::dontSendNotification);

    // The typed letter is raised to "B" and compared with the text as written, so "bass" is passed
    // over and "Bright" is chosen.
    EXPECT_TRUE (box.keyPressed (juce::KeyPress ('b')));
    EXPECT_EQ (box.getSelectedId(), 2);

    // A digit has no capital and is matched as it is.
    EXPECT_TRUE (box.keyPressed (juce::KeyPress ('2')));
    EXPECT_EQ (box.getSelectedId(), 3);

    // Consumed even when nothing starts with the letter.
    EXPECT_TRUE (box.keyPressed (juce::KeyPress ('x')));
    EXPECT_EQ (box.getSelectedId(), 3);
}

TEST (CorvaneComboBox, RefreshListsTheFolderOfTheCurrentFileAndSelectsIt)
{
    TempTree tree;
    tree.make ("root.cvn");
    tree.make ("Sub/one.cvn");
    const auto two = tree.make ("Sub/two.cvn");
    tree.make ("Sub/notes.txt");
    PresetPopupParam param;

    CorvaneComboBox box ("presets", false, &param, false);
    box.setRootFolder (tree.root);
    // The current file decides which folder is listed: Sub, and not the root above it. So root.cvn
    // stays out, and notes.txt is dropped for its type.
    box.setCurrentPath (two);
    box.refreshFromFolder (juce::dontSendNotification);

    juce::StringArray texts;

    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));

    // Sorted so that the comparison does not depend on the order in which the folder was read.
    texts.sort (false);
    EXPECT_EQ (texts, juce::StringArray::fromTokens ("one two", false));
    EXPECT_EQ (box.getText(), "two");
    EXPECT_EQ (box.getSelectedPath(), two);
}

TEST (CorvaneComboBox, FolderModeChoiceTwoLevelsDownReplacesTheItems)
{
    TempTree tree;
    tree.make ("root.cvn");
    tree.make ("A/B/b1.cvn");
    const auto b2 = tree.make ("A/B/b2.cvn");
    PresetPopupParam param;

    CorvaneComboBox box ("presets", true, &param, false);
    box.setBounds (10, 10, 200, 20);
    box.setRootFolder (tree.root);
    int changes = 0;
    box.onChange = [&changes] { ++changes; };

    // Posted before the press below, which blocks while the menu is open; the lambda then runs
    // inside the menu's modal loop.
    juce::MessageManager::callAsync ([]
    {
        auto* root = dynamic_cast<juce::CorvPopupMenu::Window*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (root, nullptr);

        // Each pass goes down to the deepest open sub menu, highlights the named folder there and
        // opens it with the right arrow key. The second pass therefore looks for B in the window
        // that the first pass opened for A.
        for (auto* name : { "A", "B" })
        {
            auto* window = root;

            while (window->getActiveSubMenu() != nullptr)
                window = window->getActiveSubMenu();

            for (auto* ic : window->getItemComponents())
                if (ic->item.text == name)
                    window->setCurrentlyHighlightedChild (ic);

            window->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
        }

        auto* deepest = root->getActiveSubMenu()->getActiveSubMenu();
        ASSERT_NE (deepest, nullptr);

        for (auto* ic : deepest->getItemComponents())
            if (ic->item.text == "b2")
                deepest->setCurrentlyHighlightedChild (ic);

        // Return picks the highlighted file and closes the whole tree, which lets the blocked
        // press return.
        deepest->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    });

    box.mouseDown (mouseEventOn (box));

    // The list now holds the files beside the chosen one, b1 and b2, and nothing from the root.
    EXPECT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getText(), "b2");
    EXPECT_EQ (changes, 1); // synchronous notification
    EXPECT_EQ (box.getSelectedPath(), b2);
}

TEST (CorvaneComboBox, FolderModeIgnoresTheRightButtonAndADismissedTree)
{
    TempTree tree;
    tree.make ("root.cvn");
    PresetPopupParam param;
    CorvaneComboBox box ("presets", true, &param, false);
    box.addItem ("Kept", 1);
    box.setRootFolder (tree.root);

    // This press must return at once, with no menu left modal.
    box.mouseDown (mouseEventOn (box, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

    // The dismissal waits in the queue until the menu is up, and closes it without a choice; the
    // item added earlier must survive that.
    juce::MessageManager::callAsync ([] { juce::CorvPopupMenu::dismissAllActiveMenus(); });
    box.mouseDown (mouseEventOn (box));

    EXPECT_EQ (box.getNumItems(), 1);
    EXPECT_EQ (box.getItemText (0), "Kept");
}

//==============================================================================
TEST (SubMenuComboBox, WheelStepsThroughTheFolderLevelChosenFromAndStopsAtItsEnds)
{
    SubMenuComboBox box ("cabinets");
    box.addItem ("Ordinary", 1);
    const juce::StringArray paths { "/presets/a.cvn", "/presets/b.cvn", "/presets/c.cvn" };

    // As the menu hands over a folder level, then the user's choice of its first file.
    box.setItemList (paths, -1);
    // Menu results count from 1, so 1 stands for the first path.
    box.popupMenuFinished (1);
    EXPECT_EQ (box.currentPath, juce::File (paths[0]));
    box.selectItemId (box.getFolderSelectionId(), juce::dontSendNotification);
    // No wheel step has been taken in this level yet, so the first one has to find its place from
    // the current path: from a.cvn at 0 to b.cvn at 1.
    ASSERT_EQ (box.wheelIndex, -1);

    box.mouseWheelMove (mouseEventOn (box), wheel (-1.0f));
    EXPECT_EQ (box.currentPath, juce::File (paths[1]));
    EXPECT_TRUE (box.wheelInFolderList);

    // The first of these steps reaches c.cvn and the second stays there, because a folder level
    // does not wrap as ordinary items do.
    box.mouseWheelMove (mouseEventOn (box), wheel (-1.0f));
    box.mouseWheelMove (mouseEventOn (box), wheel (-1.0f));
    EXPECT_EQ (box.currentPath, juce::File (paths[2]));

    // One step more than needed: b.cvn, a.cvn, then a.cvn again at the upper end.
    box.mouseWheelMove (mouseEventOn (box), wheel (1.0f));
    box.mouseWheelMove (mouseEventOn (box), wheel (1.0f));
    box.mouseWheelMove (mouseEventOn (box), wheel (1.0f));
    EXPECT_EQ (box.currentPath, juce::File (paths[0]));
}

TEST (SubMenuComboBox, ChoiceOutsideTheFolderLevelIsIgnored)
{
    SubMenuComboBox box ("cabinets");
    box.addItem ("Ordinary", 1);
    box.setItemList ({ "/presets/a.cvn" }, -1);

    // The level holds one path, so only result 1 would be valid; 5 must leave both the index and
    // the path untouched.
    box.popupMenuFinished (5);

    EXPECT_EQ (box.currentIndex, -1);
    EXPECT_EQ (box.currentPath, juce::File());
}

TEST (SubMenuComboBox, OrdinaryItemsWrapUnderTheWheel)
{
    SubMenuComboBox box ("cabinets");
    box.addItem ("One", 1);
    box.addItem ("Two", 2);
    box.selectItemId (2, juce::dontSendNotification);

    // Item 2 is the last, so a step down comes round to item 1.
    box.mouseWheelMove (mouseEventOn (box), wheel (-1.0f));

    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_FALSE (box.wheelInFolderList);
}
