#include "ui/SubMenuComboBox.h"

#include "device/MainTraitement.h"

namespace
{
    constexpr int minItemHeight = 12;
    constexpr int maxItemHeight = 24;
    const juce::String folderEntryText ("Select directory...");
}

SubMenuComboBox::SubMenuComboBox (const juce::String& name)
    : juce::ComboBox (name)
{
}

SubMenuComboBox::~SubMenuComboBox() = default;

void SubMenuComboBox::setPopupMenu (const juce::CorvPopupMenu& newMenu)
{
    menu = newMenu;
    menu.setOwnerComboBox (this);
    hidePopup();
}

void SubMenuComboBox::setCurrentEntry (int entryId, const juce::String& entryText)
{
    hasCurrentEntry = true;
    currentEntryId = entryId;
    currentEntryText = entryText;
}

void SubMenuComboBox::selectItemId (int itemId, juce::NotificationType notification)
{
    wheelIndex = -1;

    for (int i = 0; i < getNumItems(); ++i)
    {
        if (getItemId (i) == itemId)
        {
            wheelIndex = i;
            break;
        }
    }

    setSelectedId (itemId, notification);
}

void SubMenuComboBox::setItemList (const juce::StringArray& paths, int index)
{
    folderListActive = true;
    flatPaths = paths;

    if (index != -1 && juce::isPositiveAndBelow (index, flatPaths.size()))
    {
        currentIndex = index;
        currentPath = juce::File (flatPaths[index]);
    }
}

int SubMenuComboBox::getFolderSelectionId()
{
    return -1;
}

juce::File SubMenuComboBox::getPresetFolder()
{
    if (auto* controller = MainTraitement::getInstance())
        return controller->mPresetFolder;

    return {};
}

namespace
{
    /** Puts the freshly read folder tree in place of every copy of it that the shown menu
        holds: a file's id is its index in the shared path list, so the rows shown must come
        from the same reading as that list. */
    void replaceFolderMenuCopies (juce::CorvPopupMenu& shown, const juce::CorvPopupMenu& folderTree)
    {
        for (auto* item : shown.items)
        {
            auto* sub = item->subMenu.get();

            // Folder rows read their own level when they open; they are not copies of the tree.
            if (sub == nullptr || sub == &folderTree || item->isFolderItem())
                continue;

            if (sub->pathList == folderTree.pathList)
                *sub = folderTree;
            else
                replaceFolderMenuCopies (*sub, folderTree);
        }
    }
}

void SubMenuComboBox::mouseDown (const juce::MouseEvent& e)
{
    // Only while no menu of this box is open: an open window still reads the rows it shows.
    if (folderMenu != nullptr && ! isPopupActive())
    {
        folderMenu->addFolderTree (getPresetFolder(), tickedFile, hasCurrentEntry, {},
                                   currentEntryText, currentEntryId);
        replaceFolderMenuCopies (menu, *folderMenu);
    }

    juce::ComboBox::mouseDown (e);
}

void SubMenuComboBox::showPopup()
{
    const auto options = juce::CorvPopupMenu::Options()
                             .withTargetComponent (this)
                             .withItemThatMustBeVisible (getSelectedId())
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (juce::jlimit (minItemHeight, maxItemHeight, getHeight()));

    juce::WeakReference<SubMenuComboBox> self (this);
    menu.showMenuAsync (options, [self] (int result)
    {
        if (self != nullptr)
            self->popupMenuFinished (result);
    });
}

void SubMenuComboBox::popupMenuFinished (int result)
{
    hidePopup();

    if (result == 0)
        return;

    if (folderListActive && result != currentEntryId)
    {
        const auto index = result - 1;

        if (! juce::isPositiveAndBelow (index, flatPaths.size()))
            return;

        currentIndex = index;
        currentPath = juce::File (flatPaths[index]);
        result = getFolderSelectionId();
    }

    // The folder entry is a row of the menu, not an item of the box: it becomes one, so that
    // the listeners hear that id chosen rather than nothing.
    if (hasCurrentEntry && result == currentEntryId && indexOfItemId (result) < 0)
        addItem (currentEntryText.isNotEmpty() ? currentEntryText : folderEntryText, result);

    selectItemId (result, juce::sendNotificationAsync);
}

void SubMenuComboBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.eventComponent != this)
        return;

    if (wheelIndex == -1)
    {
        const auto index = wheel.deltaY < 0 ? currentIndex + 1 : currentIndex - 1;

        if (! juce::isPositiveAndBelow (index, flatPaths.size()))
            return;

        currentIndex = index;
        currentPath = juce::File (flatPaths[index]);
        wheelInFolderList = true;
        setSelectedItemIndex (-1, juce::sendNotificationAsync);
        return;
    }

    wheelInFolderList = false;
    const auto numItems = getNumItems();

    if (numItems == 0)
        return;

    if (wheel.deltaY < 0)
        wheelIndex = wheelIndex + 1 >= numItems ? 0 : wheelIndex + 1;
    else
        wheelIndex = wheelIndex - 1 < 0 ? numItems - 1 : wheelIndex - 1;

    setSelectedItemIndex (wheelIndex, juce::sendNotificationAsync);
}
