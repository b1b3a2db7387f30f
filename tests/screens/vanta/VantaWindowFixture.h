#pragma once

#include "support/RealWindowFixture.h"

#include "device/FactoryCabinetNames.h"
#include "device/FileNames.h"
#include "device/UserStore.h"
#include "screens/vanta/VantaComponent.h"
#include "ui/CorvPopupMenuWindow.h"

/** The program with a simulated Vanta-family unit holding its factory cabinets, as a
    returning user has it: welcome windows seen, no update offer. */
class VantaWindow : public RealWindowFixture
{
protected:
    using Model = SimUnitModel::Model;

    static constexpr const char* waitingText = "Waiting for connection...";

    /** The store file as a run that signed in and shut down leaves it. */
    static void keepAccount (const juce::String& login, const juce::String& password)
    {
        UserStore::setDefaultUserState (UserStore::present);
        ASSERT_EQ (UserStore::getInstance()->saveUser ({ 1, login, password, {} }), UserStore::saved);
        UserStore::deleteInstance();
        UserStore::setDefaultUserState (UserStore::notRead);
    }

    void SetUp() override
    {
        RealWindowFixture::SetUp();
        writeSettings ({});
    }

    /** The configuration file with the seen welcomes, plus more settings (XML elements). */
    void writeSettings (const juce::String& more)
    {
        writeReturningUserSettings (more);
    }

    /** A unit of the family with the family's factory cabinets in order, the last `missing`
        left out and a cabinet named "FOREIGN" at foreignSlot when that is not negative. */
    SimUnitServer& addVanta (Model model = Model::vanta, int missing = 0, int foreignSlot = -1)
    {
        auto& unit = addUnit (model);
        unit.withModel ([=] (SimUnitModel& m) { m.fillFactoryCabinets (missing, foreignSlot); });
        return unit;
    }

    static juce::StringArray factoryNames() { return getFactoryCabinetNames (3); }

    /** The texts of the items the editor's cabinet selector offers. */
    static juce::StringArray cabinetItems (VantaComponent& editor)
    {
        juce::StringArray items;

        if (auto* box = dynamic_cast<juce::ComboBox*> (editor.findChild ("Cab Box")))
            for (int i = 0; i < box->getNumItems(); ++i)
                items.add (box->getItemText (i));

        return items;
    }

    static juce::String labelText (juce::Component& screen, const juce::String& name)
    {
        auto* label = dynamic_cast<juce::Label*> (findChildNamed (screen, name));
        return label != nullptr ? label->getText() : juce::String();
    }

    /** Pumps until the editor's selector offers every one of the names. */
    static bool listsAll (VantaComponent& editor, const juce::StringArray& names, int timeoutMs = 15000)
    {
        return waitFor ([&]
        {
            const auto items = cabinetItems (editor);

            for (const auto& name : names)
                if (! items.contains (name))
                    return false;

            return true;
        }, timeoutMs);
    }

    /** The newest open window of the program's own tree menus, or null. */
    static juce::CorvPopupMenu::Window* topTreeMenu()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* menu = dynamic_cast<juce::CorvPopupMenu::Window*> (desktop.getComponent (i)); menu != nullptr && menu->isShowing())
                return menu;

        return nullptr;
    }

    /** Opens a tree menu's levels by resting the pointer on each named row, then clicks the
        last one, as a hand does. False when a row is not there. */
    static bool chooseInTreeMenu (const juce::StringArray& path)
    {
        return walkTreeMenu (path, true);
    }

    /** Opens the sub-menus of a tree menu's named rows, one level after another, and leaves
        the last one open. False when a row is not there. */
    static bool openInTreeMenu (const juce::StringArray& path)
    {
        return walkTreeMenu (path, false);
    }

    /** The rows ticked in the newest tree menu window. */
    static juce::StringArray tickedTreeMenuRows()
    {
        juce::StringArray rows;

        if (auto* menu = topTreeMenu())
            for (auto* item : menu->getItemComponents())
                if (item->item.isTicked)
                    rows.add (item->item.text);

        return rows;
    }

    /** The texts of the rows of the newest tree menu window. */
    static juce::StringArray treeMenuRows()
    {
        juce::StringArray rows;

        if (auto* menu = topTreeMenu())
            for (auto* item : menu->getItemComponents())
                rows.add (item->item.text);

        return rows;
    }

    /** The unit goes and the idle view says so. */
    bool pullAndWait (SimUnitServer& unit)
    {
        pull (unit);
        return waitFor ([this] { return idleText() == waitingText; }, 10000);
    }

private:
    static bool walkTreeMenu (const juce::StringArray& path, bool clickLast)
    {
        for (int level = 0; level < path.size(); ++level)
        {
            if (! waitFor ([&] { return topTreeMenu() != nullptr; }, 3000))
                return false;

            auto* menu = topTreeMenu();
            // The window was made no later than this: it takes no click in its first moments.
            const auto seenAt = juce::Time::getMillisecondCounter();
            juce::CorvPopupMenu::ItemComponent* row = nullptr;

            for (auto* item : menu->getItemComponents())
                if (item->item.text == path[level])
                    row = item;

            if (row == nullptr)
                return false;

            MouseDriver hand (*menu);
            const auto at = MouseDriver::on (*row, row->getLocalBounds().getCentre());
            MouseDriver::movePointer (at);
            hand.moveTo (at);

            if (level + 1 < path.size() || ! clickLast)
            {
                // The sub-menu opens after the pointer has rested on its row; a rest the menu
                // missed (the pointer came in as the window appeared) is taken again a pixel on.
                if (! waitFor ([&] { return topTreeMenu() != menu; }, 2000))
                {
                    const auto nudged = at + juce::Point<int> (1, 0);
                    MouseDriver::movePointer (nudged);
                    hand.moveTo (nudged);
                    waitFor ([&] { return topTreeMenu() != menu; }, 2000);
                }

                if (! clickLast && topTreeMenu() == menu)
                    return false;

                continue;
            }

            // The row lit under the pointer, and the menu past its first moments.
            juce::Component::SafePointer<juce::CorvPopupMenu::Window> shown (menu);
            waitFor ([&] { return shown != nullptr && shown->getHighlightedChild() == row
                                  && juce::Time::getMillisecondCounter() - seenAt > (juce::uint32) juce::CorvPopupMenu::Window::mouseUpDelayMs; },
                     2000);
            hand.press (at);
            MouseDriver::pump (20);
            hand.release();
            waitFor ([] { return topTreeMenu() == nullptr; }, 2000);
        }

        return true;
    }
};
