// The menu bar as the library asks for it, its actions, and Page Up / Page Down.
#include "app/ShellFixture.h"

#include "device/UserStore.h"

namespace
{
    struct MenuItemState
    {
        juce::String text;
        bool enabled;
        bool ticked;
    };

    std::vector<MenuItemState> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuItemState> items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (! item.isSeparator)
                items.push_back ({ item.text, item.isEnabled, item.isTicked });
        }

        return items;
    }

    std::optional<MenuItemState> findItem (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (const auto& item : itemsOf (menu))
            if (item.text == text)
                return item;

        return std::nullopt;
    }

    enum { fileMenu, deviceMenu, managersMenu, userMenu, viewMenu, foldersMenu, helpMenu, updateMenu };

    const juce::KeyPress pageUp (juce::KeyPress::pageUpKey);
    const juce::KeyPress pageDown (juce::KeyPress::pageDownKey);
}

using Menus = ShellFixture;

TEST_F (Menus, UpdateMenuOnlyWithTheAdvancedSetting)
{
    EXPECT_EQ (main->getMenuBarNames(), juce::StringArray ({ "File", "Device", "Managers", "User", "View", "Folders", "Help" }));

    controller().mAdvanced = 1;
    EXPECT_EQ (main->getMenuBarNames().joinIntoString (","), "File,Device,Managers,User,View,Folders,Help,Update");

    const auto items = itemsOf (main->getMenuForIndex (updateMenu, "Update"));
    ASSERT_EQ (items.size(), 1u);
    EXPECT_EQ (items[0].text, "Update firmware");
}

TEST_F (Menus, ManagersAndViewItemsFollowTheViewInPlace)
{
    struct Case { int view; bool managersEnabled; bool viewEnabled; const char* tickedManager; };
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

    main->menuItemSelected (3, viewMenu);
    EXPECT_EQ (controller().mGuiSize, 1.0f);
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
            controller().mAccount.login = signedIn ? "me@example.com" : "";
            const auto menu = main->getMenuForIndex (userMenu, "User");

            EXPECT_EQ (findItem (menu, "Log In")->enabled, ! signedIn);
            EXPECT_EQ (findItem (menu, "Log Out")->enabled, signedIn);
            EXPECT_EQ (findItem (menu, "Go to my Veldmark account...")->enabled, signedIn);

            const auto reset = findItem (menu, "Factory Reset");
            EXPECT_EQ (reset.has_value(), type == 3 || type == 4) << "model " << type;

            if (reset.has_value())
                EXPECT_EQ (reset->enabled, signedIn);
        }
    }
}

TEST_F (Menus, DeviceMenuListsUnitsAndTicksTheOneInUse)
{
    connect ({ 1, "A1", "Left" });
    connect ({ 3, "B2", "Right" });
    connect ({ 9, "C3", "Odd" });
    controller().selectUnit ("A1", 1, "Left", "/dev/unit-A1");

    const auto items = itemsOf (main->getMenuForIndex (deviceMenu, "Device"));
    ASSERT_EQ (items.size(), 3u);
    EXPECT_EQ (items[0].text, "Left - KR-404");
    EXPECT_EQ (items[1].text, "Right - Vanta");
    EXPECT_EQ (items[2].text, "Odd");
    EXPECT_TRUE (items[0].ticked);
    EXPECT_FALSE (items[1].ticked);

    main->menuItemSelected (2, deviceMenu);
    EXPECT_EQ (controller().mSerial, "B2");
    EXPECT_EQ (controller().mProductType.load(), 3);
    EXPECT_EQ (controller().mDevicePath, "/dev/unit-B2");
    EXPECT_EQ (controller().mReconnectRequested.load(), 1);
    EXPECT_EQ (currentViewName(), "IdleComponent");

    // Ignored while the default cabinets are being loaded.
    controller().mLaunchedForUnit = 1;
    main->menuItemSelected (1, deviceMenu);
    EXPECT_EQ (controller().mSerial, "B2");
}

TEST_F (Menus, ManagerItemsSetOneFlagAndShowTheManager)
{
    connect ({ 3 });
    tick();

    main->menuItemSelected (3, managersMenu);
    EXPECT_TRUE (ShellState::presetManagerRequested);
    EXPECT_FALSE (ShellState::memoryManagerRequested);
    EXPECT_EQ (currentViewName(), "VantaPresetManager");

    main->menuItemSelected (2, managersMenu);
    EXPECT_TRUE (ShellState::memoryManagerRequested);
    EXPECT_FALSE (ShellState::presetManagerRequested);
    EXPECT_EQ (currentViewName(), "VantaImpulseManager");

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
    EXPECT_EQ (main->getLastDialogCode(), 22);

    main->getOpenDialog()->exitModalState (0);
    pump();
    main->menuItemSelected (4, helpMenu);
    EXPECT_EQ (main->getLastDialogCode(), 21);
    main->getOpenDialog()->exitModalState (0);
    pump();
}

//==============================================================================
namespace
{
    class Hotkeys : public ShellFixture
    {
    protected:
        void connectThree()
        {
            connect ({ 1, "A1", "One" });
            connect ({ 6, "B2", "Two" });
            connect ({ 3, "C3", "Three" });
        }

        void use (const juce::String& serial)
        {
            for (const auto& unit : controller().mDeviceList)
                if (unit.serial == serial)
                    controller().selectUnit (unit.serial, unit.deviceType, unit.name, unit.devicePath);
        }
    };
}

TEST_F (Hotkeys, PageKeysStepThroughTheUnitsAndWrapAround)
{
    connectThree();

    struct Case { const char* from; bool down; const char* to; };
    const Case cases[] = {
        { "A1", true,  "B2" }, { "B2", true, "C3" }, { "C3", true, "A1" },
        { "C3", false, "B2" }, { "A1", false, "C3" },
    };

    for (const auto& c : cases)
    {
        use (c.from);
        controller().mReconnectRequested = 0;
        EXPECT_TRUE (main->keyPressed (c.down ? pageDown : pageUp, main.get()));
        EXPECT_EQ (controller().mSerial, c.to) << "from " << c.from << (c.down ? " down" : " up");
        EXPECT_EQ (controller().mReconnectRequested.load(), 1);
    }
}

TEST_F (Hotkeys, OneUnitOrAnUnknownUnitChangesNothing)
{
    connect ({ 1, "A1", "One" });
    EXPECT_TRUE (main->keyPressed (pageDown, main.get()));
    EXPECT_EQ (controller().mSerial, "A1");

    connectThree();
    controller().mSerial = "ZZ";
    EXPECT_TRUE (main->keyPressed (pageUp, main.get()));
    EXPECT_EQ (controller().mSerial, "ZZ");

    EXPECT_FALSE (main->keyPressed (juce::KeyPress ('a'), main.get()));
    EXPECT_FALSE (main->keyStateChanged (true, main.get()));
}
