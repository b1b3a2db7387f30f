// The menu bar as the library asks for it, and its actions.
#include "app/ShellFixture.h"
#include "MenuItems.h"

#include "device/UserStore.h"

namespace
{
    // Positions in the menu bar, passed as the menu index. They must follow the order of
    // getMenuBarNames; the last is valid only while the advanced setting is on.
    enum { fileMenu, deviceMenu, managersMenu, userMenu, viewMenu, foldersMenu, helpMenu, updateMenu };
}

using Menus = ShellFixture;

TEST_F (Menus, UpdateMenuOnlyWithTheAdvancedSetting)
{
    EXPECT_EQ (main->getMenuBarNames(), juce::StringArray ({ "File", "Device", "Managers", "User", "View", "Folders", "Help" }));

    // The extra menu is added at the end, so the indexes of the other seven do not shift.
    controller().mAdvanced = 1;
    EXPECT_EQ (main->getMenuBarNames().joinIntoString (","), "File,Device,Managers,User,View,Folders,Help,Update");

    const auto items = itemsOf (main->getMenuForIndex (updateMenu, "Update"));
    ASSERT_EQ (items.size(), 1u);
    EXPECT_EQ (items[0].text, "Update firmware");
}

TEST_F (Menus, ManagersAndViewItemsFollowTheViewInPlace)
{
    struct Case { int view; bool managersEnabled; bool viewEnabled; const char* tickedManager; };
    // View 0 disables both menus. View 5 enables the managers but no sizes, and ticks nothing.
    // Views 1 and 6 both count as the edit window.
    const Case cases[] = {
        { 0, false, false, "" },
        { 5, true,  false, "" },
        { 1, true,  true,  "Edit window" },
        { 6, true,  true,  "Edit window" },
        { 2, true,  true,  "Memory manager" },
        { 3, true,  true,  "Preset manager" },
        { 4, true,  true,  "Setup manager" },
    };

    for (const auto& c : cases)
    {
        // Only the index is written and no view is built, so the menus have to take their state
        // from the index alone.
        ShellState::currentViewIndex = c.view;

        for (const auto& item : itemsOf (main->getMenuForIndex (managersMenu, "Managers")))
        {
            EXPECT_EQ (item.enabled, c.managersEnabled) << item.text << " in view " << c.view;
            EXPECT_EQ (item.ticked, item.text == c.tickedManager) << item.text << " in view " << c.view;
        }

        for (const auto& item : itemsOf (main->getMenuForIndex (viewMenu, "View")))
            EXPECT_EQ (item.enabled, c.viewEnabled) << item.text << " in view " << c.view;
    }
}

TEST_F (Menus, ViewSizeIsTickedAndChosenSizeIsSaved)
{
    connect ({ 1 });
    tick();
    controller().mGuiSize = 0.75f;
    auto items = itemsOf (main->getMenuForIndex (viewMenu, "View"));
    ASSERT_EQ (items.size(), 3u);
    EXPECT_FALSE (items[0].ticked);
    EXPECT_TRUE (items[1].ticked);

    // Item ids start at 1, as JUCE keeps 0 for nothing chosen. Id 3 is therefore the third size,
    // 1.0, found at position 2 in the list.
    main->menuItemSelected (3, viewMenu);
    EXPECT_EQ (controller().mGuiSize, 1.0f);
    // The choice has to reach both the controller's stored size and the scale the main component
    // is using.
    EXPECT_EQ (main->uiScale, 1.0f);
    EXPECT_TRUE (controller().getConfigFile().loadFileAsString().contains ("1"));
    items = itemsOf (main->getMenuForIndex (viewMenu, "View"));
    EXPECT_TRUE (items[2].ticked);
}

TEST_F (Menus, UserMenuFollowsTheSignedInAccount)
{
    for (int type : { 1, 3, 4 })
    {
        for (bool signedIn : { false, true })
        {
            controller().mProductType = type;
            if (signedIn)
                UserStore::getInstance()->setCurrentUser ({ 0, "me@example.com", "pw", {} });
            else
                UserStore::getInstance()->forgetCurrentUser();

            const auto menu = main->getMenuForIndex (userMenu, "User");

            EXPECT_EQ (findItem (menu, "Log In")->enabled, ! signedIn);
            EXPECT_EQ (findItem (menu, "Log Out")->enabled, signedIn);
            EXPECT_EQ (findItem (menu, "Go to my Veldmark account...")->enabled, signedIn);

            const auto reset = findItem (menu, "Factory Reset");
            // Factory Reset is left out altogether for type 1, not just disabled, so its presence
            // is checked before its enabled state is read.
            EXPECT_EQ (reset.has_value(), type == 3 || type == 4) << "model " << type;

            if (reset.has_value())
            {
                EXPECT_EQ (reset->enabled, signedIn);
            }
        }
    }

    // The last pass signs in, and the store is a shared instance that outlives this test's local
    // state, so the account is removed here to keep it from later tests.
    UserStore::getInstance()->forgetCurrentUser();
}

TEST_F (Menus, ManagerItemsSetOneFlagAndShowTheManager)
{
    connect ({ 3 });
    tick();

    // The manager appears without a tick, so the menu action switches the view itself. It also
    // clears the flag of the manager chosen before, so that two requests never stand together.
    main->menuItemSelected (3, managersMenu);
    EXPECT_TRUE (ShellState::presetManagerRequested);
    EXPECT_FALSE (ShellState::memoryManagerRequested);
    EXPECT_EQ (currentViewName(), "VantaPresetManager");

    main->menuItemSelected (2, managersMenu);
    EXPECT_TRUE (ShellState::memoryManagerRequested);
    EXPECT_FALSE (ShellState::presetManagerRequested);
    EXPECT_EQ (currentViewName(), "VantaImpulseManager");

    // With type 3 in editing mode 1, the edit window item leads to the arcade view instead of the
    // usual editor.
    controller().mEditingMode = 1;
    main->menuItemSelected (1, managersMenu);
    EXPECT_FALSE (ShellState::memoryManagerRequested);
    EXPECT_EQ (currentViewName(), "VantaArcadeComponent");
}

TEST_F (Menus, HelpHotkeysAndAboutOpenTheirWindows)
{
    main->menuItemSelected (5, helpMenu);
    EXPECT_EQ (main->getLastDialogCode(), 22);
    ASSERT_NE (main->getOpenDialog(), nullptr);

    // One dialog at a time: About waits.
    main->menuItemSelected (4, helpMenu);
    // The code is still that of the first dialog, which shows that the second request was dropped
    // and not opened on top. After the close, the same item gives 21.
    EXPECT_EQ (main->getLastDialogCode(), 22);

    main->getOpenDialog()->exitModalState (0);
    pump();
    main->menuItemSelected (4, helpMenu);
    EXPECT_EQ (main->getLastDialogCode(), 21);
    // Closed and pumped so that no modal dialog is left open when the fixture is torn down.
    main->getOpenDialog()->exitModalState (0);
    pump();
}
