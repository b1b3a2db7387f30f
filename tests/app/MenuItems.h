/*
 * Reads a juce::PopupMenu into plain values, so a test can look at texts, enabled states and ticks
 * without opening the menu; findItem searches the list that itemsOf builds.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

/** A menu's items as the user sees them. */
namespace MenuItems
{
    struct MenuItemState
    {
        juce::String text;
        bool enabled;
        bool ticked;
    };

    inline std::vector<MenuItemState> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuItemState> items;

        /* The iterator does not enter submenus by default: a submenu counts as one row, and its
           own items are not listed. */
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (! item.isSeparator)
                items.push_back ({ item.text, item.isEnabled, item.isTicked });
        }

        return items;
    }

    inline std::optional<MenuItemState> findItem (const juce::PopupMenu& menu, const juce::String& text)
    {
        /* With two items of the same text the first wins. */
        for (const auto& item : itemsOf (menu))
            if (item.text == text)
                return item;

        return std::nullopt;
    }
}

using MenuItems::itemsOf;
using MenuItems::findItem;
