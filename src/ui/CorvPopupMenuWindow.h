#pragma once

#include "ui/CorvPopupMenu.h"

namespace juce
{
    /** One row of a menu window; holds its own copy of the item, sub-menu included,
        so that filling a folder sub-menu never changes the menu that was shown. */
    class CorvPopupMenu::ItemComponent : public Component
    {
    public:
        ItemComponent (const Item& item, int standardItemHeight, Component& parentWindow);
        ~ItemComponent() override;

        void paint (Graphics& g) override;
        void resized() override;
        void setHighlighted (bool shouldBeHighlighted);

        Item item;
        bool isHighlighted = false;
        int idealWidth = 0, idealHeight = 0;
    };

    /** The window of one menu level. The root window is modal; each open
        sub-menu window is modal above its parent. */
    class CorvPopupMenu::Window : public Component,
                                  private Timer
    {
    public:
        /** menuToShow must outlive the window: the root's menu is the one shown,
            a sub-menu's is the copy held by the parent's item component. */
        Window (CorvPopupMenu& menuToShow, Window* parentWindow, const Options& options,
                Rectangle<int> targetScreenArea, int depth);
        ~Window() override;

        void paint (Graphics& g) override;
        void paintOverChildren (Graphics& g) override;
        bool keyPressed (const KeyPress& key) override;
        void mouseMove (const MouseEvent& e) override;
        void mouseDrag (const MouseEvent& e) override;
        void mouseDown (const MouseEvent& e) override;
        void mouseUp (const MouseEvent& e) override;
        void mouseExit (const MouseEvent& e) override;
        void mouseWheelMove (const MouseEvent& e, const MouseWheelDetails& wheel) override;
        void inputAttemptWhenModal() override;
        bool canModalEventBeSentToComponent (const Component* component) override;
        void handleCommandMessage (int commandId) override;

        /** Highlights the next (1) or previous (-1) item that can be chosen or opened. */
        void selectNextItem (int delta);
        void setCurrentlyHighlightedChild (ItemComponent* child);
        ItemComponent* getHighlightedChild() const noexcept    { return currentChild; }
        /** Opens the sub-menu of that row, filling a folder sub-menu first; true when a window opened. */
        bool showSubMenuFor (ItemComponent* child);
        /** Chooses the highlighted row when it can be chosen. */
        void triggerCurrentlyHighlightedItem();
        /** Ends the whole menu with that id (0: dismissed). */
        void dismissMenu (int itemId);

        Window* getActiveSubMenu() const noexcept   { return activeSubMenu.get(); }
        Window* getParentWindow() const noexcept    { return parentWindow; }
        const OwnedArray<ItemComponent>& getItemComponents() const noexcept { return itemComponents; }
        bool canScroll() const noexcept             { return needsToScroll; }
        int getChildYOffset() const noexcept        { return childYOffset; }

        /** Closes every open menu; true when there was one. */
        static bool dismissAll();

        /** The clock of the menus' delays (milliseconds): the system's, unless a test gives its
            own; null gives the system's back. */
        using Clock = uint32 (*)();
        static void setClock (Clock clock);

        /** The files and names of the folder sub-menu this window has open; file item k is at k - 1. */
        StringArray subMenuPaths, subMenuNames;
        /** The folder sub-menu this window has open. */
        CorvPopupMenu* openFolderMenu = nullptr;

        static constexpr int scrollZone = 24;
        static constexpr int timerIntervalMs = 50;
        static constexpr int scrollIntervalMs = 20;
        static constexpr int subMenuDelayMs = 100;
        static constexpr int mouseUpDelayMs = 250;

    private:
        /** Hears, for the root window, every button let go in the program: a press held from
            outside the menus (on the target, say) and let go over a menu window chooses there. */
        struct ReleaseListener : public MouseListener
        {
            explicit ReleaseListener (Window& rootWindow) : root (rootWindow) {}
            void mouseUp (const MouseEvent& e) override   { root.releasedOutsideTheMenus (e); }
            Window& root;
        };

        void timerCallback() override;
        void releasedOutsideTheMenus (const MouseEvent& e);
        /** True when the target no longer shows where it was as the menu opened: hidden,
            minimised or moved. */
        bool hasLeftItsTarget() const;
        void layOut (Rectangle<int> targetScreenArea);
        void positionItems();
        void alterChildYPos (int delta);
        void ensureItemIsVisible (ItemComponent* child);
        bool scrollIfNecessary (Point<int> localPos, uint32 now);
        void highlightItemAt (Point<int> localPos);
        void triggerItem (ItemComponent& child);
        void hide (int returnValue);
        void fillFolderSubMenu (ItemComponent& child);
        Window& getRootWindow();
        bool isOverAnyMenu() const;
        bool chainContains (const Component* component) const;

        CorvPopupMenu& menu;
        Window* parentWindow;
        Options options;
        Component::SafePointer<Component> targetComponent;
        const bool openedForTarget;
        Point<int> targetScreenPosition;
        std::unique_ptr<ReleaseListener> releaseListener;
        int depth;
        OwnedArray<ItemComponent> itemComponents;
        ItemComponent* currentChild = nullptr;
        ItemComponent* subMenuOwner = nullptr;
        std::unique_ptr<Window> activeSubMenu;

        uint32 windowCreationTime = 0, timeEnteredCurrentChild = 0, lastScrollTime = 0;
        Point<int> lastMousePos { -1, -1 }, lastPolledScreenPos;
        bool mouseIsOver = false, mouseMovedSinceKey = true;
        int childYOffset = 0, contentHeight = 0;
        bool needsToScroll = false;
        double scrollAcceleration = 1.0;

        JUCE_DECLARE_NON_COPYABLE (Window)
    };
}
