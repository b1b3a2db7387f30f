/*
 * Lists files in a combo box and keeps their full paths alongside. The popup menu does the folder
 * reading and fills a name list and a path list, which loadItemsFromMenu copies into the box and
 * itemPaths. Item ids are list positions plus one, and getSelectedPath uses that to turn a
 * selection back into a file. In folder mode a click shows the folder tree, and the choice made
 * there reloads the items before it is selected.
 */
#include "ui/CorvaneComboBox.h"

namespace
{
    constexpr int minItemHeight = 12;
    constexpr int maxItemHeight = 24;
    constexpr int maxWheelMoves = 5000;
    const juce::String modifierCharacters ("shift +");
}

CorvaneComboBox::CorvaneComboBox (const juce::String& name, bool useFolderMode, juce::PopupParam* param,
                                  bool showExtensions)
    : juce::ComboBox (name), folderMode (useFolderMode)
{
    // loadItemsFromMenu dereferences these lists, so they must exist before any refresh; the
    // destructor releases them.
    menu.createFileLists();
    menu.param = param;
    menu.showExtensions = showExtensions;
}

CorvaneComboBox::~CorvaneComboBox()
{
    menu.deleteFileLists();
}

void CorvaneComboBox::setRootFolder (const juce::File& folder)
{
    rootFolder = folder.isDirectory() ? folder : juce::File();
}

void CorvaneComboBox::setFirstEntry (const juce::File& file)
{
    // Judged against the root folder of this moment, so set the root first; a later root change
    // doesn't re-check the entry.
    hasFirstEntry = file != juce::File() && ! file.isAChildOf (rootFolder);
    firstEntry = hasFirstEntry ? file : juce::File();
}

void CorvaneComboBox::setSecondEntry (const juce::File& file)
{
    hasSecondEntry = file != juce::File() && ! file.isAChildOf (rootFolder);
    secondEntry = hasSecondEntry ? file : juce::File();
}

void CorvaneComboBox::loadItemsFromMenu()
{
    clear (juce::dontSendNotification);
    itemPaths = *menu.pathList;

    // Ids start at 1 because a combo box uses 0 for "nothing selected".
    for (int i = 0; i < menu.nameList->size(); ++i)
        addItem ((*menu.nameList)[i], i + 1);
}

void CorvaneComboBox::refreshFromFolder (juce::NotificationType notification)
{
    // With no first entry set, firstEntry is the empty file, so an empty current path matches it
    // too and the root is listed.
    const auto folder = currentPath == firstEntry ? rootFolder : currentPath.getParentDirectory();
    menu.addFilesFromFolder (folder, hasFirstEntry, firstEntry);
    loadItemsFromMenu();

    const auto fileName = currentPath.getFileName();
    const auto baseName = currentPath.getFileNameWithoutExtension();

    // Items may be shown with or without extensions, so the full name is tried on the whole list
    // before the bare one. If neither is found, nothing is selected and no notification goes out.
    for (const auto& candidate : { fileName, baseName })
    {
        for (int i = 0; i < getNumItems(); ++i)
        {
            if (getItemText (i) == candidate)
            {
                setSelectedItemIndex (i, notification);
                return;
            }
        }
    }
}

void CorvaneComboBox::refreshKeepingText()
{
    // The refresh clears the box and may select another item, so the text is saved before and put
    // back after.
    const auto text = getText();
    refreshFromFolder (juce::dontSendNotification);
    setText (text, juce::dontSendNotification);
}

juce::File CorvaneComboBox::getSelectedPath()
{
    const auto index = getSelectedId() - 1;
    // With no selection the index is -1, which also resets the current path to empty.
    currentPath = juce::isPositiveAndBelow (index, itemPaths.size()) ? juce::File (itemPaths[index]) : juce::File();
    return currentPath;
}

void CorvaneComboBox::stepSelection (float delta)
{
    const auto numItems = getNumItems();

    if (numItems == 0)
        return;

    const auto start = getSelectedItemIndex();
    auto index = start;
    const auto step = delta > 0 ? -wheelStep : wheelStep;

    // The limit matters when nothing was selected: start is then -1, which the wrapped index never
    // meets, so with all items disabled only the limit ends the loop.
    for (int moves = 0; moves < maxWheelMoves; ++moves)
    {
        index += step;

        // Wrapping goes to the end of the list, not by remainder: with 5 items and a step of 3,
        // index 4 leads to 0.
        if (index >= numItems)
            index = 0;
        else if (index < 0)
            index = numItems - 1;

        if (index == start || isItemEnabled (getItemId (index)))
            break;
    }

    setSelectedItemIndex (index, juce::sendNotificationAsync);
}

void CorvaneComboBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.eventComponent == this)
        stepSelection (wheel.deltaY);
}

void CorvaneComboBox::mouseDown (const juce::MouseEvent& e)
{
    if (! folderMode)
    {
        juce::ComboBox::mouseDown (e);
        return;
    }

    if (! isEnabled() || e.mods.isRightButtonDown())
        return;

    const auto empty = menu.addFolderTree (rootFolder, currentPath, hasSecondEntry, secondEntry, {}, 0);

    if (empty)
    {
        clear (juce::dontSendNotification);
        juce::ComboBox::mouseDown (e);
        return;
    }

    const auto result = menu.show (juce::CorvPopupMenu::Options()
                                       .withTargetComponent (this)
                                       .withStandardItemHeight (juce::jlimit (minItemHeight, maxItemHeight,
                                                                              getHeight())));

    // 0 means the menu was dismissed. Otherwise the result is an id in the reloaded list, so
    // loading must come first; afterwards it would clear the selection.
    if (result != 0)
    {
        // The menu's lists now hold the folder level chosen from.
        loadItemsFromMenu();
        setSelectedId (result, juce::sendNotificationSync);
    }
}

bool CorvaneComboBox::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto isLetterOrDigit = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z')
                              || (code >= '0' && code <= '9');

    if (! isLetterOrDigit)
        return juce::ComboBox::keyPressed (key);

    // Strips each listed character, not the phrase as a whole, so "shift + A" leaves "A".
    const auto prefix = key.getTextDescription().removeCharacters (modifierCharacters);

    for (int i = 0; i < getNumItems(); ++i)
    {
        if (getItemText (i).startsWith (prefix))
        {
            setSelectedItemIndex (i, juce::sendNotificationAsync);
            break;
        }
    }

    // Letters and digits are consumed even when no item matches.
    return true;
}
