#pragma once

#include "ui/CorvPopupMenu.h"

/** A combo box whose popup is a ready-made menu with sub-menus. One of its
    menus can be rebuilt as the preset folder tree on every click; after a file
    was chosen from a folder level, the wheel steps through that level's files. */
class SubMenuComboBox : public juce::ComboBox
{
public:
    explicit SubMenuComboBox (const juce::String& name);
    ~SubMenuComboBox() override;

    /** The shown menu becomes a copy of this one, owned by this combo box. */
    void setPopupMenu (const juce::CorvPopupMenu& newMenu);
    /** A menu (not owned) rebuilt as the preset folder tree on every click. */
    void setFolderMenu (juce::CorvPopupMenu* newFolderMenu) noexcept   { folderMenu = newFolderMenu; }
    void setCurrentEntry (int entryId, const juce::String& entryText);
    void selectItemId (int itemId, juce::NotificationType notification);
    /** The files of the folder level chosen from; index -1 leaves the current file alone. */
    void setItemList (const juce::StringArray& paths, int index);
    void setFolderListActive (bool isActive) noexcept                { folderListActive = isActive; }
    void clearWheelInFolderList() noexcept                           { wheelInFolderList = false; }

    /** The item id to select after a file was chosen from a folder level; -1 for none. */
    virtual int getFolderSelectionId();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void showPopup() override;
    void popupMenuFinished (int result);

    /** The folder used for the folder menu: the controller's preset folder. */
    static juce::File getPresetFolder();

    bool folderListActive = false;
    bool wheelInFolderList = false;
    juce::StringArray flatPaths;
    juce::File rootFolder;
    juce::File currentPath;
    /** The file the folder tree ticks when a click rebuilds it: the file its owner loaded, which
        the last file picked is not when that one was refused. None ticks no file. */
    juce::File tickedFile;
    int currentIndex = -1;
    juce::CorvPopupMenu menu;
    juce::CorvPopupMenu* folderMenu = nullptr;
    int wheelIndex = -1;
    int currentEntryId = -1;
    bool hasCurrentEntry = false;
    juce::String currentEntryText;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SubMenuComboBox)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubMenuComboBox)
};
