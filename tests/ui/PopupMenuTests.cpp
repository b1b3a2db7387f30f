/*
 * Drives a juce::CorvPopupMenu the way a user would and checks which id it returns. A driver
 * function is posted to the message queue, menu.show then blocks in a modal loop, and the driver
 * runs inside that loop, sending key, wheel or mouse events to the root window. Results come back
 * in two ways: as the id from show, and through the path and name lists, which a menu shares with
 * its copies and refills when a folder opens. The folder tests work on a temporary tree on disk
 * that is made before the test and deleted after it.
 */
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "support/TestDataDir.h"
#include "ui/CorvPopupMenuWindow.h"
#include "ui/PopupParam.h"
#include "ui/UserImpulsePopupParam.h"

#include <functional>
#include <vector>

using juce::CorvPopupMenu;

namespace
{
    juce::StringArray strings (std::initializer_list<juce::String> texts)
    {
        juce::StringArray result;

        for (const auto& text : texts)
            result.add (text);

        return result;
    }

    // Null means either that no component is modal or that the modal one is of another kind. The
    // drivers use that null to notice that a key or a mouse-up has closed the menu.
    CorvPopupMenu::Window* currentMenuWindow()
    {
        return dynamic_cast<CorvPopupMenu::Window*> (juce::Component::getCurrentlyModalComponent());
    }

    /** Shows the menu modally, runs the driver on its root window from inside
        the loop, and returns the chosen id. */
    int showAndDrive (CorvPopupMenu& menu, std::function<void (CorvPopupMenu::Window&)> driver)
    {
        // Posted before the menu is shown, because show below does not return until the menu has
        // closed; the modal loop delivers the message. The driver is copied into it, but whatever
        // the driver captured by reference has to live until show returns. If no menu window is
        // modal by then, the driver is skipped without a failure, so a test needs an expectation
        // that notices this.
        juce::MessageManager::callAsync ([driver]
        {
            if (auto* window = currentMenuWindow())
                driver (*window);
        });

        // The time-out closes only this menu while it is open: one left over from an earlier,
        // slower test would otherwise close whichever menu is open when it fires.
        static int menusShown = 0;
        const int thisMenu = ++menusShown;

        // Ends a menu that its driver left open, so that the run is not blocked for good. The
        // lambda can run long after this function has returned, which is why the counter is static
        // and the number is copied.
        juce::Timer::callAfterDelay (5000, [thisMenu]
        {
            if (thisMenu == menusShown)
                CorvPopupMenu::dismissAllActiveMenus();
        });

        const auto result = menu.show (CorvPopupMenu::Options().withTargetScreenArea ({ 100, 100, 10, 10 }));
        // Makes this call's number out of date once the menu has closed. The first call runs as
        // number 1 and leaves the counter at 2, so its timer, firing later, compares 1 with 2 and
        // does nothing; the next menu runs as number 3.
        ++menusShown;
        return result;
    }

    /** The deepest window open below this one. */
    CorvPopupMenu::Window& deepest (CorvPopupMenu::Window& window)
    {
        auto* w = &window;

        // A window with no open sub-menu is returned itself. The answer changes whenever a level
        // opens or closes, so look it up again after such a step instead of keeping the reference.
        while (w->getActiveSubMenu() != nullptr)
            w = w->getActiveSubMenu();

        return *w;
    }

    juce::StringArray itemTexts (const CorvPopupMenu::Window& window)
    {
        juce::StringArray texts;

        // A separator is written as "---", so that its place in the list can be compared like that
        // of a text row.
        for (auto* ic : window.getItemComponents())
            texts.add (ic->item.isSeparator ? juce::String ("---") : ic->item.text);

        return texts;
    }

    /** Highlights the row with that text and opens it with the right key. */
    bool openByText (CorvPopupMenu::Window& window, const juce::String& text)
    {
        // The first row with that text is highlighted directly, so the result does not depend on
        // how many rows lie above it. False can mean two things: there is no such row, or the
        // right key opened no window for it.
        for (auto* ic : window.getItemComponents())
        {
            if (ic->item.text == text)
            {
                window.setCurrentlyHighlightedChild (ic);
                window.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
                return window.getActiveSubMenu() != nullptr;
            }
        }

        return false;
    }

    // True tells that a row with that text got the return key, not that the menu accepted it; the
    // id returned by show proves the choice. The window may be gone after keyPressed, so nothing
    // touches it afterwards.
    bool chooseByText (CorvPopupMenu::Window& window, const juce::String& text)
    {
        for (auto* ic : window.getItemComponents())
        {
            if (ic->item.text == text)
            {
                window.setCurrentlyHighlightedChild (ic);
                window.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
                return true;
            }
        }

        return false;
    }

    //==============================================================================
    enum Key { down, up, left, right, enter, escape };

    // One row of the navigation table. The name becomes part of the test's name, so it has to be
    // unique and free of spaces; an expectedId of 0 means that nothing was chosen.
    struct KeyCase
    {
        const char* name;
        std::vector<Key> keys;
        int expectedId;
    };

    class PopupMenuKeys : public ::testing::TestWithParam<KeyCase> {};

    // The library's key codes are not constants, so the table names keys itself.
    int keyCode (Key key)
    {
        switch (key)
        {
            case down:   return juce::KeyPress::downKey;
            case up:     return juce::KeyPress::upKey;
            case left:   return juce::KeyPress::leftKey;
            case right:  return juce::KeyPress::rightKey;
            case enter:  return juce::KeyPress::returnKey;
            case escape: return juce::KeyPress::escapeKey;
        }

        return 0;
    }
}

// Header, "One", inactive "Two", separator, "More" (sub-menu), "Three".
TEST_P (PopupMenuKeys, ChoosesTheExpectedItem)
{
    CorvPopupMenu sub;
    sub.addItem (21, "Sub A");
    sub.addItem (22, "Sub B");

    CorvPopupMenu menu;
    menu.addSectionHeader ("Header");
    menu.addItem (1, "One");
    menu.addItem (2, "Two", false);
    menu.addSeparator();
    menu.addSubMenu ("More", sub);
    menu.addItem (3, "Three");

    const auto keys = GetParam().keys;
    const auto result = showAndDrive (menu, [keys] (CorvPopupMenu::Window& root)
    {
        // The keys go to the root window even while a sub-menu is open, so the case that expects
        // 22 also checks that the root passes them on. The menu is looked up before each key
        // because enter or escape may have closed it, and root must not be used after that.
        for (auto key : keys)
        {
            if (currentMenuWindow() == nullptr)
                return;

            root.keyPressed (juce::KeyPress (keyCode (key)));
        }
    });

    EXPECT_EQ (result, GetParam().expectedId);
}

// The first down skips the header and lands on "One", the second passes "Two" and the separator to
// reach "More", the third reaches "Three" and the fourth wraps round to "One". Right on "More"
// opens the sub-menu with "Sub A" highlighted, so one more down and enter give 22. After left,
// "More" is highlighted again, so the next down reaches "Three". Return on "More" leaves the menu
// open, which is why that case needs an escape to finish.
INSTANTIATE_TEST_SUITE_P (Navigation, PopupMenuKeys, ::testing::Values (
    KeyCase { "FirstDownSkipsTheHeader", { down, enter }, 1 },
    KeyCase { "InactiveItemAndSeparatorAreSkipped", { down, down, down, enter }, 3 },
    KeyCase { "RightOpensTheSubMenuAtItsFirstItem", { down, down, right, down, enter }, 22 },
    KeyCase { "LeftClosesTheSubMenuKeepingItsItem", { down, down, right, left, down, enter }, 3 },
    KeyCase { "UpFromNothingTakesTheLastItem", { up, enter }, 3 },
    KeyCase { "DownWrapsAroundPastTheHeader", { down, down, down, down, enter }, 1 },
    KeyCase { "ReturnOnASubMenuItemChoosesNothing", { down, down, enter, escape }, 0 },
    KeyCase { "EscapeInASubMenuDismissesTheWholeMenu", { down, down, right, escape }, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (PopupMenu, SeparatorsAreNotAddedFirstOrTwice)
{
    CorvPopupMenu menu;
    menu.addSeparator();
    EXPECT_EQ (menu.items.size(), 0);

    menu.addItem (1, "One");
    menu.addSeparator();
    menu.addSeparator();
    // The separator before "One" was dropped and the second of the two after it was merged,
    // leaving "One" and one separator. getNumItems leaves separators out, so it gives 1 where
    // items holds 2.
    EXPECT_EQ (menu.items.size(), 2);
    EXPECT_EQ (menu.getNumItems(), 1);
}

TEST (PopupMenu, EmptyMenuReturnsZeroAndTellsTheCallback)
{
    CorvPopupMenu menu;
    EXPECT_EQ (menu.show(), 0);

    // Starts at -1 so that a 0 proves the callback ran. No messages are pumped before the check,
    // so an empty menu has to call back before showMenuAsync returns.
    int reported = -1;
    menu.showMenuAsync (CorvPopupMenu::Options(), [&reported] (int result) { reported = result; });
    EXPECT_EQ (reported, 0);
}

TEST (PopupMenu, CopySharesTheFileListsButOwnsItsItems)
{
    CorvPopupMenu source;
    source.createFileLists();
    source.addItem (1, "One");

    // After the copy both menus point to the same path list, so a path added through the source
    // shows up in the copy as well. The items are duplicated, so changing the source's text leaves
    // the copy's "One" as it was.
    CorvPopupMenu copy (source);
    source.pathList->add ("/tmp/a.cvn");
    source.items.getFirst()->text = "Changed";

    EXPECT_EQ (copy.pathList, source.pathList);
    EXPECT_EQ (copy.pathList->size(), 1);
    EXPECT_EQ (copy.items.getFirst()->text, "One");
    EXPECT_EQ (source.getItemSubMenu (5), nullptr);

    // The lists are deleted once, through one of the menus that share them; the copy must not read
    // its list after this.
    source.deleteFileLists();
}

//==============================================================================
class FolderMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = TestDataDir::makeUniqueTempFolder ("menu-tree");
        ASSERT_TRUE (root.isDirectory());
        menu.createFileLists();
        // The menu takes its file patterns from this object and holds just its address. A test
        // that needs other patterns points param to another object before adding files.
        menu.param = &presetParam;
    }

    void TearDown() override
    {
        // Every menu window is gone once the menu has closed.
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0);
        menu.deleteFileLists();
        root.deleteRecursively();
    }

    // Creates the missing folders on the way, so one call can set up a file several levels down.
    juce::File make (const juce::String& relativePath)
    {
        auto file = root.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("x");
        return file;
    }

    juce::File root;
    // Declared before menu, so it is destroyed after the menu that points to it.
    PresetPopupParam presetParam;
    CorvPopupMenu menu;
};

TEST_F (FolderMenuTest, TreeListsSubFoldersThenMatchingFilesWithIdsIntoThePathList)
{
    make ("a.cvn");
    make ("Spaced name.cvn");
    make ("b.preset");
    make (juce::CharPointer_UTF8 ("\xc3\x96l fj\xc3\xb6rd.pzr"));
    make ("c.txt");
    make ("d.CVN");
    make ("Sub1/x.cvn");
    // The literal is split because a hex escape takes in as many hex digits as follow it, and the
    // "c" of "code" is one.
    make (juce::CharPointer_UTF8 ("\xc3\x9cn\xc3\xaf" "code dir/u.cvn"));

    EXPECT_FALSE (menu.addFolderTree (root, {}, false, {}, {}, 0));

    juce::StringArray folders, files;

    for (auto* item : menu.items)
    {
        if (item->isFolderItem())
        {
            // Folder rows have id 0 and take no place in the path list, so the file ids run on
            // without gaps: id 1 belongs to path 0, id 2 to path 1.
            EXPECT_EQ (item->itemId, 0);
            EXPECT_NE (item->subMenu, nullptr);
            folders.add (item->text);
        }
        else
        {
            files.add (item->text);
            // File item k is the k-th path.
            EXPECT_EQ (juce::File ((*menu.pathList)[item->itemId - 1]).getFileNameWithoutExtension(), item->text);
        }
    }

    // The order of the folders on disk is not part of the check, so both sides are compared in
    // sorted order.
    folders.sort (false);
    EXPECT_EQ (folders, strings ({ "Sub1", juce::String (juce::CharPointer_UTF8 ("\xc3\x9cn\xc3\xaf" "code dir")) }));

    // Grouped by pattern in the pattern order; the wrong case and type are left out.
    ASSERT_EQ (files.size(), 4);
    juce::StringArray cvnFiles { files[0], files[1] };
    // A case-sensitive sort puts capitals first, hence "Spaced name" before "a". Just the two cvn
    // files are sorted, since the order between the patterns is what the next checks are about.
    cvnFiles.sort (false);
    EXPECT_EQ (cvnFiles, strings ({ "Spaced name", "a" }));
    EXPECT_EQ (files[2], "b");
    EXPECT_EQ (files[3], juce::String (juce::CharPointer_UTF8 ("\xc3\x96l fj\xc3\xb6rd")));
    EXPECT_EQ (*menu.nameList, files);
}

TEST_F (FolderMenuTest, ExactExtensionAndPatternOrderForImpulses)
{
    UserImpulsePopupParam impulseParam;
    menu.param = &impulseParam;
    make ("c.aiff");
    make ("b.WAV");
    make ("a.wav");

    menu.addFilesFromFolder (root, false, {});

    // "c.aiff" was made first but is listed after "a.wav", and the capital extension keeps "b.WAV"
    // out.
    EXPECT_EQ (*menu.nameList, strings ({ "a", "c" }));
}

TEST_F (FolderMenuTest, EmptyRootIsEmptyUnlessACurrentEntryIsAdded)
{
    make ("notes.txt");
    // True reports that nothing was added: the text file matches no pattern. The second call asks
    // for a current entry, so the same folder gives an item with id 7 followed by a separator, and
    // the answer turns to false.
    EXPECT_TRUE (menu.addFolderTree (root, {}, false, {}, {}, 0));
    EXPECT_EQ (menu.items.size(), 0);

    EXPECT_FALSE (menu.addFolderTree (root, {}, true, {}, "Current", 7));
    ASSERT_EQ (menu.items.size(), 2);
    EXPECT_EQ (menu.items.getFirst()->itemId, 7);
    EXPECT_TRUE (menu.items.getLast()->isSeparator);
}

TEST_F (FolderMenuTest, CurrentFileDeepDownTicksTheFoldersOnItsWay)
{
    const auto current = make ("Sub1/Deep/Deeper/z.cvn");
    make ("Other/o.cvn");
    menu.addFolderTree (root, current, false, {}, {}, 0);

    for (auto* item : menu.items)
        EXPECT_EQ (item->isTicked, item->text == "Sub1") << item->text;

    juce::StringArray tickedOnTheWay;
    const auto result = showAndDrive (menu, [&tickedOnTheWay] (CorvPopupMenu::Window& root)
    {
        // Deeper levels exist once their folder has been opened, so their ticks can be read only
        // by walking down. Each pass checks the folder's row in the deepest window and then opens
        // it; a missing tick leaves a gap in the list compared below. After the last pass the
        // deepest window shows the files of "Deeper", where "z" is the ticked one.
        for (auto* name : { "Sub1", "Deep", "Deeper" })
        {
            auto& window = deepest (root);

            for (auto* ic : window.getItemComponents())
                if (ic->item.text == name && ic->item.isTicked)
                    tickedOnTheWay.add (name);

            openByText (window, name);
        }

        for (auto* ic : deepest (root).getItemComponents())
            if (ic->item.isTicked)
                tickedOnTheWay.add (ic->item.text);

        root.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    });

    EXPECT_EQ (result, 0);
    EXPECT_EQ (tickedOnTheWay, strings ({ "Sub1", "Deep", "Deeper", "z" }));
}

TEST_F (FolderMenuTest, ChoosingThreeLevelsDownLeavesThatFoldersFilesInTheSharedLists)
{
    make ("top.cvn");
    const auto z1 = make ("Sub1/Deep/Deeper/z1.cvn");
    const auto z2 = make ("Sub1/Deep/Deeper/z2.preset");
    make ("Sub1/Deep/y.cvn");
    menu.addFolderTree (root, {}, false, {}, {}, 0);
    CorvPopupMenu copy (menu);

    const auto result = showAndDrive (menu, [] (CorvPopupMenu::Window& root)
    {
        openByText (deepest (root), "Sub1");
        openByText (deepest (root), "Deep");
        openByText (deepest (root), "Deeper");
        chooseByText (deepest (root), "z2");
    });

    // Opening a folder replaces the contents of the shared lists, so "top" is gone from them and
    // the ids count within "Deeper": "z1" is 1 and "z2" is 2. An id therefore has meaning only
    // together with the lists as the choice left them, and path 2 - 1 is the chosen file, also
    // when read through the copy.
    EXPECT_EQ (result, 2);
    EXPECT_EQ (*menu.pathList, strings ({ z1.getFullPathName(), z2.getFullPathName() }));
    EXPECT_EQ (*menu.nameList, strings ({ "z1", "z2" }));
    EXPECT_EQ ((*copy.pathList)[result - 1], z2.getFullPathName());
}

TEST_F (FolderMenuTest, FolderIsReadAgainEachTimeItsSubMenuOpens)
{
    const auto old = make ("Sub1/old.cvn");
    menu.addFolderTree (root, {}, false, {}, {}, 0);

    juce::StringArray first, second;
    // Inside the driver root is the menu window and hides the folder of the same name; make is a
    // member function and still uses the folder.
    showAndDrive (menu, [&] (CorvPopupMenu::Window& root)
    {
        openByText (root, "Sub1");
        first = itemTexts (deepest (root));
        root.keyPressed (juce::KeyPress (juce::KeyPress::leftKey));

        // The tree changes while the root window stays open, so the second opening can list
        // "Later" and "new" only by reading the disk again.
        old.deleteFile();
        make ("Sub1/new.cvn");
        make ("Sub1/Later/l.cvn");

        openByText (root, "Sub1");
        second = itemTexts (deepest (root));
        root.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    });

    EXPECT_EQ (first, strings ({ "old" }));
    EXPECT_EQ (second, strings ({ "Later", "new" }));
}

TEST_F (FolderMenuTest, FolderWithNothingToShowOpensNoWindow)
{
    make ("Empty/readme.txt");
    menu.addFolderTree (root, {}, false, {}, {}, 0);

    // Both flags start at the opposite of what is expected, so the test fails if the driver does
    // not run. The arrow is there although the folder holds nothing to show, because that is found
    // out on opening.
    bool opened = true;
    bool hasArrow = false;
    showAndDrive (menu, [&] (CorvPopupMenu::Window& root)
    {
        hasArrow = root.getItemComponents().getFirst()->item.subMenu != nullptr;
        opened = openByText (root, "Empty");
        root.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    });

    EXPECT_TRUE (hasArrow);
    EXPECT_FALSE (opened);
}

TEST_F (FolderMenuTest, PathListTreeSplitsPathsWithThePlatformSeparator)
{
    const auto direct = make ("top.cvn");
    const auto x = make ("Sub1/x.cvn");
    const auto y = make ("Sub1/Deep/y.cvn");
    const auto w = make ("Sub2/w.cvn");
    const juce::StringArray paths { x.getFullPathName(), y.getFullPathName(), w.getFullPathName(),
                                    direct.getFullPathName() };

    // Builds the tree from the given paths. "Sub1" keeps both paths below it, including the one in
    // "Deep", and is ticked because the current file y lies there. "top" comes last among the
    // paths but gets id 1, being the one file directly in the root.
    menu.addPathListTree (root, paths, y, false, {}, 0);

    ASSERT_EQ (menu.items.size(), 3);
    EXPECT_EQ (menu.items[0]->text, "Sub1");
    EXPECT_TRUE (menu.items[0]->isTicked);
    EXPECT_EQ (menu.items[0]->folderPaths, strings ({ x.getFullPathName(), y.getFullPathName() }));
    EXPECT_EQ (menu.items[1]->text, "Sub2");
    EXPECT_EQ (menu.items[2]->text, "top");
    EXPECT_EQ (menu.items[2]->itemId, 1);
    EXPECT_EQ (*menu.pathList, strings ({ direct.getFullPathName() }));

    juce::StringArray subItems;
    const auto result = showAndDrive (menu, [&] (CorvPopupMenu::Window& root)
    {
        openByText (root, "Sub1");
        subItems = itemTexts (deepest (root));
        chooseByText (deepest (root), "x");
    });

    EXPECT_EQ (subItems, strings ({ "Deep", "x" }));
    EXPECT_EQ (result, 1);
    EXPECT_EQ (*menu.pathList, strings ({ x.getFullPathName() }));
}

//==============================================================================
TEST (PopupMenuWindow, WheelScrollsALongMenuWithinItsEnds)
{
    CorvPopupMenu menu;

    // Enough rows to make the menu taller than the screen, without which there would be nothing to
    // scroll.
    for (int i = 1; i <= 300; ++i)
        menu.addItem (i, "Item " + juce::String (i));

    int offsetAfterDown = -1, offsetAfterUp = -1;
    bool scrolls = false;

    const auto result = showAndDrive (menu, [&] (CorvPopupMenu::Window& root)
    {
        scrolls = root.canScroll();
        const auto event = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, {},
                                             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &root, &root, juce::Time::getCurrentTime(),
                                             { 10.0f, 10.0f }, juce::Time::getCurrentTime(), 0, false);
        root.mouseWheelMove (event, { 0.0f, -1.0f, false, false, false });
        offsetAfterDown = root.getChildYOffset();
        // Five times the distance of the first move, in the other direction: without the limit the
        // offset would go far past the top, but it has to stop at 0.
        root.mouseWheelMove (event, { 0.0f, 5.0f, false, false, false });
        offsetAfterUp = root.getChildYOffset();
        root.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    });

    EXPECT_EQ (result, 0);
    EXPECT_TRUE (scrolls);
    EXPECT_EQ (offsetAfterDown, 10 * CorvPopupMenu::Window::scrollZone);
    EXPECT_EQ (offsetAfterUp, 0);
}

TEST (PopupMenuWindow, MouseUpRightAfterOpeningChoosesNothing)
{
    // The menu's clock stands still where the test puts it, however slowly the menu's own
    // events arrive: a quarter second after opening is exactly that.
    static juce::uint32 menuTime = 0;
    menuTime = 100000;
    // The lambda needs no capture because menuTime is static. The clock is set before the menu
    // opens, so the opening is stamped with 100000.
    CorvPopupMenu::Window::setClock ([] { return menuTime; });

    CorvPopupMenu menu;
    menu.addItem (1, "One");
    menu.addItem (2, "Two");

    // Mouse-ups over the first item, in turn until one chooses it.
    struct Up { const char* when; juce::uint32 sinceOpening; };
    // The limit is tested from both sides: one millisecond less than the delay is still ignored,
    // and exactly the delay counts as over.
    const Up ups[] = {
        { "as it opens", 0 },
        { "just inside the delay", CorvPopupMenu::Window::mouseUpDelayMs - 1 },
        { "once the delay is over", CorvPopupMenu::Window::mouseUpDelayMs },
    };

    juce::StringArray chosenAt;
    const auto result = showAndDrive (menu, [&] (CorvPopupMenu::Window& root)
    {
        const auto openedAt = menuTime;
        auto* first = root.getItemComponents().getFirst();
        const auto position = first->getBounds().getCentre().toFloat();
        const auto event = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f,
                                             0.0f, 0.0f, 0.0f, 0.0f, &root, &root, juce::Time::getCurrentTime(),
                                             position, juce::Time::getCurrentTime(), 1, false);
        // A mouse-up that chooses an item can delete the window. This pointer then turns null, and
        // the loop stops before using it again.
        juce::Component::SafePointer<CorvPopupMenu::Window> safeRoot (&root);

        for (const auto& up : ups)
        {
            menuTime = openedAt + up.sinceOpening;

            if (safeRoot == nullptr || currentMenuWindow() != safeRoot.getComponent())
                break;

            safeRoot->mouseUp (event);

            if (currentMenuWindow() == nullptr)
                chosenAt.add (up.when);
        }
    });

    // The clock belongs to the class and not to one window, so it is taken out again for menus
    // opened later.
    CorvPopupMenu::Window::setClock (nullptr);
    EXPECT_EQ (chosenAt, juce::StringArray { "once the delay is over" });
    EXPECT_EQ (result, 1);
}
