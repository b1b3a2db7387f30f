#pragma once

#include "ui/CorvPopupMenu.h"

/** A combo box listing the files of a folder (chosen by a PopupParam), with
    the full path of every item. In folder mode a click shows the whole folder
    tree as a menu instead of the plain list. The wheel steps through the items
    and a letter or digit jumps to the first item starting with it. */
class CorvaneComboBox : public juce::ComboBox
{
public:
    CorvaneComboBox (const juce::String& name, bool folderMode, juce::PopupParam* param, bool showExtensions);
    ~CorvaneComboBox() override;

    void setFolderMode (bool shouldUseFolderMode) noexcept     { folderMode = shouldUseFolderMode; }
    void setFlag (bool showExtensions) noexcept                { menu.showExtensions = showExtensions; }
    void setCurrentPath (const juce::File& file)               { currentPath = file; }
    /** An existing folder, else the empty file. */
    void setRootFolder (const juce::File& folder);
    /** The root folder last set when it was a folder, else the empty file. */
    juce::File getRootFolder() const                           { return rootFolder; }
    /** A file outside the root listed first; ignored inside the root. */
    void setFirstEntry (const juce::File& file);
    void setSecondEntry (const juce::File& file);
    juce::File getSecondEntry() const                          { return secondEntry; }
    void setWheelStep (int step) noexcept                      { wheelStep = step; }

    /** Lists the folder of the current file (the root when none) and selects the current file. */
    void refreshFromFolder (juce::NotificationType notification);
    /** As refreshFromFolder, keeping the text shown. */
    void refreshKeepingText();
    /** The selected item's file (also kept as the current path); empty when none. */
    juce::File getSelectedPath();
    /** Moves the selection by the wheel step, skipping disabled items and wrapping. */
    void stepSelection (float delta);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;

    bool folderMode;
    int wheelStep = 1;
    juce::StringArray itemPaths;
    juce::CorvPopupMenu menu;
    juce::File rootFolder;
    juce::File currentPath;
    juce::File firstEntry;
    juce::File secondEntry;
    bool hasFirstEntry = false;
    bool hasSecondEntry = false;

private:
    void loadItemsFromMenu();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneComboBox)
};
