#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/PopupParam.h"

#include <functional>
#include <memory>

class SubMenuComboBox;

namespace juce
{
    /** The program's own popup menu: a menu window of its own that can also show
        folders of files as menus. A folder item's sub-menu is read from the disk
        every time it opens; file item ids point into two lists (full paths and
        display names) shared by the whole menu tree, so that the owner can turn
        a chosen id into a file. Message thread only. */
    class CorvPopupMenu
    {
    public:
        class Window;
        class ItemComponent;

        /** Base of custom rows; reference-counted because item copies share it. */
        class CustomComponent : public Component,
                                public SingleThreadedReferenceCountedObject
        {
        public:
            explicit CustomComponent (bool isTriggeredAutomatically = true);

            virtual void getIdealSize (int& idealWidth, int& idealHeight) = 0;

            bool isItemHighlighted() const noexcept          { return highlighted; }
            void setHighlighted (bool shouldBeHighlighted);
            bool isTriggeredAutomatically() const noexcept   { return triggeredAutomatically; }

        private:
            bool highlighted = false;
            bool triggeredAutomatically;
        };

        /** One entry of the menu; separators are items too. */
        struct Item
        {
            Item() = default;
            Item (const Item& other);
            Item& operator= (const Item&) = delete;

            int itemId = 0;
            String text;
            StringArray folderPaths;
            String folderPath;
            String selectedFile;
            PopupParam* param = nullptr;
            bool pathListMode = false;
            Colour textColour;
            bool isActive = true;
            bool isSeparator = false;
            bool isTicked = false;
            bool usesColour = false;
            std::unique_ptr<Drawable> icon;
            ReferenceCountedObjectPtr<CustomComponent> customComponent;
            std::unique_ptr<CorvPopupMenu> subMenu;

            bool isFolderItem() const noexcept { return folderPath.isNotEmpty(); }
            /** Active, not a separator, no sub-menu, and a custom row closes the menu. */
            bool canBeTriggered() const noexcept;
            /** Active and holding a sub-menu that has items or is filled from a folder. */
            bool hasActiveSubMenu() const noexcept;
        };

        /** How and where the menu is shown. */
        class Options
        {
        public:
            Options withTargetComponent (Component* target) const;
            Options withTargetScreenArea (Rectangle<int> area) const;
            Options withMinimumWidth (int width) const;
            Options withMaximumNumColumns (int columns) const;
            Options withStandardItemHeight (int height) const;
            Options withItemThatMustBeVisible (int itemId) const;
            /** The target takes its own clicks while the menu is open (a menu bar that opens
                another of its menus or closes this one), and nothing that reaches the window
                while the pointer rests on the target closes the menu. */
            Options withTargetTakingItsClicks() const;

            Component* getTargetComponent() const noexcept    { return targetComponent; }
            Rectangle<int> getTargetScreenArea() const noexcept { return targetArea; }
            int getMinimumWidth() const noexcept              { return minWidth; }
            int getMaximumNumColumns() const noexcept         { return maxColumns; }
            int getStandardItemHeight() const noexcept        { return standardHeight; }
            int getItemThatMustBeVisible() const noexcept     { return visibleItemId; }
            bool isTargetTakingItsClicks() const noexcept     { return targetTakesClicks; }

        private:
            Component* targetComponent = nullptr;
            Rectangle<int> targetArea;
            int minWidth = 0, maxColumns = 0, standardHeight = 0, visibleItemId = 0;
            bool targetTakesClicks = false;
        };

        /** The id of section headers, as the library gives it. */
        static constexpr int headerItemId = 0x4734a34f;
        /** Posted to the root window to dismiss the menu after a click on its target. */
        static constexpr int dismissCommandId = 0x6287345f;

        CorvPopupMenu();
        CorvPopupMenu (const CorvPopupMenu& other);
        CorvPopupMenu& operator= (const CorvPopupMenu& other);
        ~CorvPopupMenu();

        void clear();
        /** Returns the new item's index. */
        int addItem (int itemId, const String& text, bool isActive = true, bool isTicked = false);
        void addItemWithIcon (int itemId, const String& text, bool isActive, bool isTicked, const Image& icon);
        void addItem (int itemId, const String& text, bool isActive, bool isTicked, const Drawable* icon);
        void addColouredItem (int itemId, const String& text, Colour colour,
                              bool isActive = true, bool isTicked = false, const Image& icon = {});
        void addCustomItem (int itemId, CustomComponent* customComponent);
        void addCustomItem (int itemId, Component* component, int idealWidth, int idealHeight,
                            bool triggerMenuItemAutomaticallyWhenClicked);
        void addSubMenu (const String& name, const CorvPopupMenu& subMenu, bool isActive = true,
                         const Image& icon = {}, bool isTicked = false, int itemId = 0);
        /** Adds nothing to an empty menu or after a separator. */
        void addSeparator();
        void addSectionHeader (const String& title);

        /** Items that are not separators. */
        int getNumItems() const noexcept;
        bool containsAnyActiveItems() const noexcept;
        /** The sub-menu of the item at that index, or null; a bad index gives null. */
        CorvPopupMenu* getItemSubMenu (int index) const;

        void setLookAndFeel (LookAndFeel* newLookAndFeel) noexcept   { lookAndFeel = newLookAndFeel; }
        void setOwnerComboBox (SubMenuComboBox* comboBox) noexcept  { ownerComboBox = comboBox; }

        /** Gives the menu two new empty shared lists; deleteFileLists() frees them. */
        void createFileLists();
        void deleteFileLists();

        //==============================================================================
        // Folder menus
        /** Fills only the shared lists with the folder's matching files. */
        void addFilesFromFolder (const File& folder, bool addFirstEntry, const File& firstFile);
        /** Adds a folder item whose sub-menu is read from the folder when it opens. */
        void addFolderSubMenu (const String& name, const CorvPopupMenu& subMenu, const File& folder,
                               PopupParam* folderParam, const File& selectedFile, bool isTicked,
                               const StringArray& paths, bool isActive = true, const Image& icon = {});
        /** Rebuilds the menu as the tree of the root folder; true when it ends up empty. */
        bool addFolderTree (const File& rootFolder, const File& currentFile, bool addCurrentEntry,
                            const File& currentEntryFile, const String& currentEntryText, int currentEntryId);
        /** Rebuilds the menu as a tree from a ready list of full paths below the root. */
        void addPathListTree (const File& rootFolder, const StringArray& paths, const File& selectedFile,
                              bool addCurrentEntry, const String& currentEntryText, int currentEntryId);

        //==============================================================================
        /** Runs the menu modally; the chosen id, or 0 when dismissed or empty. */
        int show();
        int show (const Options& options);
        /** Returns at once; the callback gets the chosen id (0 when dismissed). */
        void showMenuAsync (const Options& options, ModalComponentManager::Callback* callback);
        void showMenuAsync (const Options& options, std::function<void (int)> callback);

        /** Closes every menu window that is open; true when there was one. */
        static bool dismissAllActiveMenus();

        //==============================================================================
        OwnedArray<Item> items;
        LookAndFeel* lookAndFeel = nullptr;
        StringArray* pathList = nullptr;
        StringArray* nameList = nullptr;
        int currentIndex = 0;
        PopupParam* param = nullptr;
        bool showExtensions = false;
        SubMenuComboBox* ownerComboBox = nullptr;
        bool pathListMode = false;

        /** Display name of a file: the param's prefix and the name, with or without extension. */
        String getDisplayName (const File& file, bool withPrefix) const;
        /** The folder's files that match one pattern exactly, in listing order. */
        static Array<File> findMatchingFiles (const File& folder, const String& pattern);

    private:
        void copyFrom (const CorvPopupMenu& other);
        void appendMatchingFiles (const File& folder, const File& fileToSkip);
        int showWithCallback (const Options& options, ModalComponentManager::Callback* callback, bool canBeModal);

        JUCE_LEAK_DETECTOR (CorvPopupMenu)
    };
}
