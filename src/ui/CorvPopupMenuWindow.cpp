/*
 * Runs the windows of a popup menu, one per level, each laying out its rows, tracking the
 * highlighted one and opening that row's sub-menu as a window of its own. Mouse and key callbacks
 * and a polling timer all move the highlight, and sub-menus open and items are chosen from it. A
 * choice or dismissal at any level climbs to the root, which drops its sub-menus and ends the
 * modal state with the item id, 0 meaning nothing chosen. Each window owns its open sub-menu, so
 * code running in a sub-menu must not touch its members after such a call.
 */
#include "ui/CorvPopupMenuWindow.h"
#include "ui/SubMenuComboBox.h"

namespace juce
{
    namespace
    {
        constexpr int minItemHeight = 2;
        constexpr int maxItemHeight = 600;
        constexpr int defaultCustomWidth = 80;
        constexpr int defaultCustomHeight = 16;
        constexpr double maxScrollAcceleration = 4.0;
        constexpr double scrollAccelerationStep = 1.04;
        constexpr float wheelRowsPerUnit = 10.0f;
        const String shortcutMarker ("<end>");

        // Holds plain pointers and owns nothing: a root window adds itself on creation and takes
        // itself out when it hides or is destroyed.
        Array<CorvPopupMenu::Window*>& getRootWindows()
        {
            static Array<CorvPopupMenu::Window*> windows;
            return windows;
        }

        CorvPopupMenu::Window::Clock menuClock = nullptr; // message thread only

        // The mouse-up, sub-menu and scroll delays all read the time here, so a replaced clock
        // moves them together.
        uint32 nowMs()
        {
            return menuClock != nullptr ? menuClock() : Time::getMillisecondCounter();
        }
    }

    void CorvPopupMenu::Window::setClock (Clock clock)
    {
        menuClock = clock;
    }

    //==============================================================================
    CorvPopupMenu::ItemComponent::ItemComponent (const Item& itemToShow, int standardItemHeight, Component& parent)
        : item (itemToShow)
    {
        // Rows take no mouse events; these land on the window, which finds the row from the
        // position.
        setInterceptsMouseClicks (false, false);
        // Added to the window before any size is asked for, so that getLookAndFeel finds the
        // menu's look through the parent.
        parent.addAndMakeVisible (this);

        if (item.customComponent != nullptr)
        {
            idealWidth = defaultCustomWidth;
            idealHeight = defaultCustomHeight;
            item.customComponent->getIdealSize (idealWidth, idealHeight);
            // Otherwise a custom component would swallow the moves and releases by which the
            // window highlights and chooses its row.
            item.customComponent->setInterceptsMouseClicks (false, false);
            addAndMakeVisible (item.customComponent.get());
        }
        else
        {
            getLookAndFeel().getIdealPopupMenuItemSize (item.text, item.isSeparator, standardItemHeight,
                                                        idealWidth, idealHeight);
        }

        // An ideal height of 0 becomes 2 and one of 900 becomes 600.
        idealHeight = jlimit (minItemHeight, maxItemHeight, idealHeight);
    }

    CorvPopupMenu::ItemComponent::~ItemComponent()
    {
        // Detached while both are still alive, before the item lets go of its pointer.
        if (item.customComponent != nullptr)
            removeChildComponent (item.customComponent.get());
    }

    void CorvPopupMenu::ItemComponent::paint (Graphics& g)
    {
        if (item.customComponent != nullptr)
            return;

        auto mainText = item.text;
        String endText;
        // The marker splits the label from the text shown at its end: "Save<end> Ctrl+S" gives
        // "Save" and "Ctrl+S". Without a marker the whole text is the label.
        const auto endIndex = mainText.indexOf (shortcutMarker);

        if (endIndex >= 0)
        {
            endText = mainText.substring (endIndex + shortcutMarker.length()).trim();
            mainText = mainText.substring (0, endIndex);
        }

        getLookAndFeel().drawPopupMenuItem (g, getLocalBounds(), item.isSeparator, item.isActive, isHighlighted,
                                            item.isTicked, item.subMenu != nullptr, mainText, endText,
                                            item.icon.get(), item.usesColour ? &item.textColour : nullptr);
    }

    void CorvPopupMenu::ItemComponent::resized()
    {
        if (item.customComponent != nullptr)
            item.customComponent->setBounds (getLocalBounds());
    }

    void CorvPopupMenu::ItemComponent::setHighlighted (bool shouldBeHighlighted)
    {
        // An inactive row never looks highlighted, yet the window may still hold it as its current
        // child, so choosing a row needs its own check.
        shouldBeHighlighted = shouldBeHighlighted && item.isActive;

        if (isHighlighted != shouldBeHighlighted)
        {
            isHighlighted = shouldBeHighlighted;

            if (item.customComponent != nullptr)
                item.customComponent->setHighlighted (shouldBeHighlighted);

            repaint();
        }
    }

    //==============================================================================
    CorvPopupMenu::Window::Window (CorvPopupMenu& menuToShow, Window* parent, const Options& opts,
                                   Rectangle<int> targetScreenArea, int menuDepth)
        : Component ("menu"),
          menu (menuToShow),
          parentWindow (parent),
          options (opts),
          targetComponent (opts.getTargetComponent()),
          openedForTarget (opts.getTargetComponent() != nullptr),
          depth (menuDepth)
    {
        setWantsKeyboardFocus (false);
        setMouseClickGrabsKeyboardFocus (false);
        setAlwaysOnTop (true);
        // Set before the rows are built, because they measure themselves with this look.
        setLookAndFeel (menu.lookAndFeel);
        setOpaque (getLookAndFeel().findColour (PopupMenu::backgroundColourId).isOpaque());

        for (auto* item : menu.items)
            itemComponents.add (new ItemComponent (*item, options.getStandardItemHeight(), *this));

        // With no area given, the menu hangs from a single pixel at the mouse pointer.
        if (targetScreenArea.isEmpty())
            targetScreenArea = Rectangle<int> (1, 1).withPosition (Desktop::getMousePosition());

        layOut (targetScreenArea);

        // Must follow layOut, since scrolling to a row needs its bounds and needsToScroll. Rows
        // with id 0 are skipped, so an option left at 0 matches nothing.
        for (auto* ic : itemComponents)
            if (ic->item.itemId != 0 && ic->item.itemId == options.getItemThatMustBeVisible())
                ensureItemIsVisible (ic);

        addToDesktop (ComponentPeer::windowIsTemporary | ComponentPeer::windowIgnoresKeyPresses
                      | getLookAndFeel().getMenuWindowFlags());

        windowCreationTime = nowMs();
        lastPolledScreenPos = Desktop::getMousePosition();

        if (parentWindow == nullptr)
        {
            // Sub-menus are not listed, as they go with the window that owns them.
            getRootWindows().add (this);

            if (targetComponent != nullptr)
                targetScreenPosition = targetComponent->getScreenPosition();

            releaseListener = std::make_unique<ReleaseListener> (*this);
            Desktop::getInstance().addGlobalMouseListener (releaseListener.get());
        }

        startTimer (timerIntervalMs);
    }

    CorvPopupMenu::Window::~Window()
    {
        // hide may have dropped the listener already. One left registered would be called after
        // its deletion.
        if (releaseListener != nullptr)
            Desktop::getInstance().removeGlobalMouseListener (releaseListener.get());

        getRootWindows().removeFirstMatchingValue (this);
        // The sub-menu window refers to a menu held by one of this window's rows, so it has to go
        // before the rows do.
        activeSubMenu.reset();
        itemComponents.clear();
        setLookAndFeel (nullptr);
    }

    // Sizes the window from its rows, then places it: a root below its target, a sub-menu to the
    // right of its row, each switching sides when the screen ends too soon.
    void CorvPopupMenu::Window::layOut (Rectangle<int> target)
    {
        auto& lf = getLookAndFeel();
        const auto border = lf.getPopupMenuBorderSize();
        int widest = 0;
        contentHeight = 0;

        for (auto* ic : itemComponents)
        {
            widest = jmax (widest, ic->idealWidth);
            contentHeight += ic->idealHeight;
        }

        const auto width = jmax (options.getMinimumWidth(), widest + 2 * border);
        auto height = contentHeight + 2 * border;

        const auto* display = Desktop::getInstance().getDisplays().getDisplayForRect (target);
        const auto screen = display != nullptr ? display->userArea : Rectangle<int> (0, 0, 1024, 768);

        // Only a menu taller than the usable screen scrolls. Rows of 900 pixels with a border of 2
        // need 904; on a screen 768 high the window gets 768 and scrolls.
        needsToScroll = height > screen.getHeight();
        height = jmin (height, screen.getHeight());

        int x, y;

        if (parentWindow == nullptr)
        {
            x = target.getX();
            y = target.getBottom();

            // On a screen from 0 to 768, a menu 200 high under a target from 680 to 700 would end
            // at 900, so it goes above, at 480. If there is no room above either, it sits on the
            // bottom edge and may cover the target.
            if (y + height > screen.getBottom())
                y = target.getY() - height >= screen.getY() ? target.getY() - height
                                                            : screen.getBottom() - height;
        }
        else
        {
            x = target.getRight();
            y = target.getY();

            if (x + width > screen.getRight())
                x = target.getX() - width;
        }

        // The inner jmax keeps the upper limit from falling below the lower one when the menu is
        // wider than the screen; the left edge then wins.
        x = jlimit (screen.getX(), jmax (screen.getX(), screen.getRight() - width), x);
        y = jlimit (screen.getY(), jmax (screen.getY(), screen.getBottom() - height), y);

        setBounds (x, y, width, height);
        positionItems();
    }

    void CorvPopupMenu::Window::positionItems()
    {
        const auto border = getLookAndFeel().getPopupMenuBorderSize();
        // A larger offset moves the rows up: with a border of 2 and an offset of 30 the first row
        // starts at -28.
        auto y = border - childYOffset;

        for (auto* ic : itemComponents)
        {
            ic->setBounds (border, y, getWidth() - 2 * border, ic->idealHeight);
            y += ic->idealHeight;
        }
    }

    void CorvPopupMenu::Window::alterChildYPos (int delta)
    {
        if (! needsToScroll)
            return;

        const auto border = getLookAndFeel().getPopupMenuBorderSize();
        // The furthest the content may move: 904 pixels in a window of 768 leave 136, at which
        // point the last row and the border just show.
        const auto maxOffset = jmax (0, contentHeight + 2 * border - getHeight());
        const auto newOffset = jlimit (0, maxOffset, childYOffset + delta);

        if (newOffset != childYOffset)
        {
            childYOffset = newOffset;
            positionItems();
            repaint();
        }
    }

    // Keeps the row clear of the zones at both ends, where the arrows are drawn over the rows. In
    // a window 768 high, a row ending at 760 passes 744 by 16, so the content moves up by 16; a
    // row starting at 10 asks for 14 the other way. alterChildYPos stops at either end.
    void CorvPopupMenu::Window::ensureItemIsVisible (ItemComponent* child)
    {
        if (child == nullptr || ! needsToScroll)
            return;

        const auto top = child->getY();
        const auto bottom = child->getBottom();

        if (top < scrollZone)
            alterChildYPos (top - scrollZone);
        else if (bottom > getHeight() - scrollZone)
            alterChildYPos (bottom - (getHeight() - scrollZone));
    }

    //==============================================================================
    void CorvPopupMenu::Window::paint (Graphics& g)
    {
        // An opaque component has to cover all its pixels, whatever the look's background leaves
        // unpainted.
        if (isOpaque())
            g.fillAll (Colours::white);

        getLookAndFeel().drawPopupMenuBackground (g, getWidth(), getHeight());
    }

    void CorvPopupMenu::Window::paintOverChildren (Graphics& g)
    {
        if (! needsToScroll)
            return;

        auto& lf = getLookAndFeel();
        const auto border = lf.getPopupMenuBorderSize();

        // Each arrow appears only while rows are hidden on its side.
        if (childYOffset > 0)
            lf.drawPopupMenuUpDownArrow (g, getWidth(), scrollZone, true);

        if (childYOffset < contentHeight + 2 * border - getHeight())
        {
            Graphics::ScopedSaveState state (g);
            // The same drawing call serves both ends, so the origin moves down to the lower zone;
            // the saved state puts it back.
            g.setOrigin (0, getHeight() - scrollZone);
            lf.drawPopupMenuUpDownArrow (g, getWidth(), scrollZone, false);
        }
    }

    //==============================================================================
    void CorvPopupMenu::Window::setCurrentlyHighlightedChild (ItemComponent* child)
    {
        // Moves within one row end here, so they don't restart the wait before its sub-menu opens.
        if (currentChild == child)
            return;

        if (currentChild != nullptr)
            currentChild->setHighlighted (false);

        currentChild = child;

        if (currentChild != nullptr)
        {
            currentChild->setHighlighted (true);
            timeEnteredCurrentChild = nowMs();
            ensureItemIsVisible (currentChild);
        }
    }

    void CorvPopupMenu::Window::selectNextItem (int delta)
    {
        // Keeps the timer from opening sub-menus on behalf of a resting pointer until the mouse
        // moves again.
        mouseMovedSinceKey = false;
        const auto numItems = itemComponents.size();

        if (numItems == 0)
            return;

        auto index = itemComponents.indexOf (currentChild);

        // With nothing highlighted, down starts before the first row and up starts after the last:
        // of 5 rows, up begins at 5 and tries row 4 first.
        if (index < 0)
            index = delta > 0 ? -1 : numItems;

        // Tries each row once at most, so a menu with nothing to choose or open keeps its
        // highlight and the loop ends.
        for (int i = 0; i < numItems; ++i)
        {
            // Adding numItems keeps the remainder from going negative: from row 0 of 5, a step of
            // -1 gives -1, then 4, the last row.
            index = ((index + delta) % numItems + numItems) % numItems;
            auto* ic = itemComponents.getUnchecked (index);

            if (ic->item.canBeTriggered() || ic->item.hasActiveSubMenu())
            {
                setCurrentlyHighlightedChild (ic);
                return;
            }
        }
    }

    bool CorvPopupMenu::Window::showSubMenuFor (ItemComponent* child)
    {
        // An open sub-menu keeps its highlight and scroll position when its row is asked for
        // again.
        if (child != nullptr && child == subMenuOwner && activeSubMenu != nullptr)
            return true;

        // The old window closes before the fill below, so no window is showing a menu while its
        // items are being replaced.
        activeSubMenu.reset();
        subMenuOwner = nullptr;

        if (child == nullptr || ! child->item.isActive || child->item.subMenu == nullptr)
            return false;

        auto& subMenu = *child->item.subMenu;

        if (child->item.isFolderItem())
        {
            fillFolderSubMenu (*child);
        }
        else
        {
            // A plain sub-menu lists no files: stale entries of an earlier folder
            // must not be handed to the owner when an item is chosen from it.
            subMenuPaths.clear();
            subMenuNames.clear();
        }

        // Set for plain sub-menus as well as folders, and even when the menu proves empty and no
        // window opens.
        openFolderMenu = &subMenu;

        // Can only be judged after the fill, which is where a folder gets its items.
        if (subMenu.items.isEmpty())
            return false;

        // The sub-menu has no target of its own, so only the root watches the target, and no
        // minimum width, so its rows decide how wide it is. It refers to the row's menu, and
        // therefore that row must outlive it.
        activeSubMenu = std::make_unique<Window> (subMenu, this,
                                                  options.withTargetComponent (nullptr).withMinimumWidth (0),
                                                  child->getScreenBounds(), depth + 1);
        subMenuOwner = child;
        activeSubMenu->setVisible (true);
        activeSubMenu->enterModalState (false);
        activeSubMenu->toFront (false);
        return true;
    }

    void CorvPopupMenu::Window::triggerCurrentlyHighlightedItem()
    {
        if (currentChild != nullptr && currentChild->item.canBeTriggered())
            triggerItem (*currentChild);
    }

    void CorvPopupMenu::Window::triggerItem (ItemComponent& child)
    {
        const auto itemId = child.item.itemId;

        if (parentWindow != nullptr)
        {
            auto* owner = menu.ownerComboBox;

            // The parent opened this level and keeps its file lists; they are non-empty only when
            // this level shows a folder.
            if (! parentWindow->subMenuPaths.isEmpty())
            {
                // The shared lists now describe the folder level chosen from.
                if (menu.pathList != nullptr)
                    *menu.pathList = parentWindow->subMenuPaths;

                if (menu.nameList != nullptr)
                    *menu.nameList = parentWindow->subMenuNames;

                // Comes after the lists are copied, since the owner is handed the shared list with
                // its new contents.
                if (owner != nullptr && menu.pathList != nullptr)
                    owner->setItemList (*menu.pathList, -1);
            }
            else if (owner != nullptr)
            {
                if (menu.pathList != nullptr)
                    owner->setItemList (*menu.pathList, -1);
                else
                    owner->setFolderListActive (false);
            }
        }
        else if (auto* combo = dynamic_cast<SubMenuComboBox*> (targetComponent.getComponent()))
        {
            // The cast yields null when the target has gone or is no combo box, and then there is
            // nothing to clear.
            combo->clearWheelInFolderList();
        }

        // Has to be the last step: in a sub-menu it deletes this window, and the child row with
        // it.
        dismissMenu (itemId);
    }

    // Climbs level by level, so that hide runs only on the root.
    void CorvPopupMenu::Window::dismissMenu (int itemId)
    {
        if (parentWindow != nullptr)
            parentWindow->dismissMenu (itemId);
        else
            hide (itemId);
    }

    void CorvPopupMenu::Window::hide (int returnValue)
    {
        stopTimer();

        if (releaseListener != nullptr)
        {
            // Unregistered before it is deleted, so that the desktop keeps no pointer to it.
            Desktop::getInstance().removeGlobalMouseListener (releaseListener.get());
            releaseListener.reset();
        }

        // Deletes every deeper level, since each window owns the next.
        activeSubMenu.reset();
        subMenuOwner = nullptr;
        currentChild = nullptr;
        getRootWindows().removeFirstMatchingValue (this);
        exitModalState (returnValue);
    }

    bool CorvPopupMenu::Window::dismissAll()
    {
        // A copy, because each dismissal removes its window from the shared list during the loop.
        // It also still shows afterwards whether there was a menu to close.
        const auto windows = getRootWindows();

        for (auto* window : windows)
            window->dismissMenu (0);

        return ! windows.isEmpty();
    }

    //==============================================================================
    bool CorvPopupMenu::Window::keyPressed (const KeyPress& key)
    {
        // Keys reach the root while a sub-menu is open: the deepest menu handles them.
        if (activeSubMenu != nullptr && activeSubMenu->isVisible())
            return activeSubMenu->keyPressed (key);

        if (key.isKeyCode (KeyPress::downKey))
        {
            selectNextItem (1);
        }
        else if (key.isKeyCode (KeyPress::upKey))
        {
            selectNextItem (-1);
        }
        else if (key.isKeyCode (KeyPress::leftKey))
        {
            if (parentWindow != nullptr)
            {
                // Kept in locals because the reset deletes this window; after it only parent and
                // owner may be used.
                auto* parent = parentWindow;
                auto* owner = parent->subMenuOwner;
                parent->activeSubMenu.reset(); // deletes this window
                parent->subMenuOwner = nullptr;
                // Otherwise the timer could reopen the sub-menu just closed, as its row is
                // highlighted again while the pointer may still rest over the parent.
                parent->mouseMovedSinceKey = false;
                parent->setCurrentlyHighlightedChild (owner);
                return true;
            }

            // The root has no level to go back to, so its target may act on the key. The target's
            // answer is ignored and the key counts as handled.
            if (targetComponent != nullptr)
                targetComponent->keyPressed (key);
        }
        else if (key.isKeyCode (KeyPress::rightKey))
        {
            mouseMovedSinceKey = false;

            // An opened sub-menu starts with its first usable row highlighted, ready for the next
            // key. If nothing opens, the root passes the key on to its target.
            if (showSubMenuFor (currentChild))
            {
                if (activeSubMenu != nullptr)
                    activeSubMenu->selectNextItem (1);
            }
            else if (parentWindow == nullptr && targetComponent != nullptr)
            {
                targetComponent->keyPressed (key);
            }
        }
        else if (key.isKeyCode (KeyPress::returnKey))
        {
            triggerCurrentlyHighlightedItem();
        }
        else if (key.isKeyCode (KeyPress::escapeKey))
        {
            dismissMenu (0);
        }
        else
        {
            return false;
        }

        return true;
    }

    //==============================================================================
    void CorvPopupMenu::Window::highlightItemAt (Point<int> localPos)
    {
        lastMousePos = localPos;

        for (auto* ic : itemComponents)
        {
            if (ic->getBounds().contains (localPos))
            {
                // Over a separator the previous highlight stays.
                if (! ic->item.isSeparator)
                    setCurrentlyHighlightedChild (ic);

                return;
            }
        }

        // While a sub-menu is open its row stays highlighted, so the pointer can leave the rows on
        // its way there without closing it.
        if (activeSubMenu == nullptr)
            setCurrentlyHighlightedChild (nullptr);
    }

    void CorvPopupMenu::Window::mouseMove (const MouseEvent& e)
    {
        mouseIsOver = true;
        mouseMovedSinceKey = true;
        highlightItemAt (e.getPosition());
    }

    void CorvPopupMenu::Window::mouseDrag (const MouseEvent& e)
    {
        // Drags count as moves, so the highlight follows the pointer with a button held too.
        mouseMove (e);
    }

    void CorvPopupMenu::Window::mouseDown (const MouseEvent& e)
    {
        mouseMove (e);
    }

    void CorvPopupMenu::Window::mouseExit (const MouseEvent&)
    {
        mouseIsOver = false;
    }

    void CorvPopupMenu::Window::mouseUp (const MouseEvent& e)
    {
        // Lets the release of the click that opened the menu pass without choosing: for a window
        // created at 1000, releases before 1250 are ignored.
        if (nowMs() < windowCreationTime + (uint32) mouseUpDelayMs)
            return;

        const auto pos = e.getPosition();

        // JUCE sends the release to the component that took the press, so the pointer may be
        // elsewhere by now or over a window in front.
        if (! reallyContains (pos, true))
            return;

        highlightItemAt (pos);

        if (currentChild == nullptr)
            return;

        // A click opens a sub-menu at once, without the delay a resting pointer has to wait.
        if (currentChild->item.canBeTriggered())
            triggerItem (*currentChild);
        else if (currentChild->item.hasActiveSubMenu())
            showSubMenuFor (currentChild);
    }

    void CorvPopupMenu::Window::releasedOutsideTheMenus (const MouseEvent& e)
    {
        // A release over a menu window that the window itself took is its own mouse-up.
        if (chainContains (e.eventComponent))
            return;

        // Judged where the button went up, not where the pointer is by the time this is heard:
        // a click on the target, heard late on a busy machine, must not choose the item the
        // pointer has moved onto since.
        const auto screenPos = e.getScreenPosition();
        Window* under = nullptr;

        // Runs from the root to the deepest level, so where windows overlap the deepest one gets
        // the release.
        for (auto* window = this; window != nullptr; window = window->activeSubMenu.get())
            if (window->getScreenBounds().contains (screenPos))
                under = window;

        // Going through mouseUp applies the delay after opening here as well.
        if (under != nullptr)
            under->mouseUp (e.getEventRelativeTo (under));
    }

    void CorvPopupMenu::Window::mouseWheelMove (const MouseEvent&, const MouseWheelDetails& wheel)
    {
        // A deltaY of 0.1 gives -10 * 0.1 * 24 = -24, which brings back 24 pixels of earlier rows.
        alterChildYPos (roundToInt (-wheelRowsPerUnit * wheel.deltaY * (float) scrollZone));
    }

    bool CorvPopupMenu::Window::scrollIfNecessary (Point<int> localPos, uint32 now)
    {
        const auto border = getLookAndFeel().getPopupMenuBorderSize();
        const auto canScrollUp = childYOffset > 0;
        const auto canScrollDown = childYOffset < contentHeight + 2 * border - getHeight();
        int direction = 0;

        if (needsToScroll && mouseIsOver)
        {
            if (localPos.y < scrollZone && canScrollUp)
                direction = -1;
            else if (localPos.y > getHeight() - scrollZone && canScrollDown)
                direction = 1;
        }

        if (direction == 0)
        {
            // Leaving the zone or reaching the end drops the speed, so the next scroll starts
            // slowly again.
            scrollAcceleration = 1.0;
            return false;
        }

        if (now > lastScrollTime + (uint32) scrollIntervalMs)
        {
            // Grows by 4 percent a step up to 4. The cast below drops the fraction, so the first
            // 17 steps move one row height each and the 18th, at about 2.03, is the first to move
            // two.
            scrollAcceleration = jmin (maxScrollAcceleration, scrollAcceleration * scrollAccelerationStep);
            int amount = 0;

            // The first row with a height sets the step; rows of no height are passed over.
            for (int i = 0; i < itemComponents.size() && amount == 0; ++i)
                amount = ((int) scrollAcceleration) * itemComponents.getUnchecked (i)->getHeight();

            alterChildYPos (amount * direction);
            lastScrollTime = now;
        }

        // True even when this tick came too early to move anything, so the timer keeps its faster
        // pace.
        return true;
    }

    void CorvPopupMenu::Window::timerCallback()
    {
        if (! isVisible())
            return;

        // A menu opened for a component that has gone (its screen replaced when the unit
        // was pulled) closes with it, choosing nothing.
        if (parentWindow == nullptr && openedForTarget && targetComponent == nullptr)
        {
            dismissMenu (0);
            return;
        }

        const auto now = nowMs();
        const auto screenPos = Desktop::getMousePosition();
        // A null source means that the point is given in screen coordinates.
        const auto localPos = getLocalPoint (nullptr, screenPos);

        // Follows a mouse that moves while its button is held from the target.
        if (screenPos != lastPolledScreenPos)
        {
            lastPolledScreenPos = screenPos;

            if (reallyContains (localPos, true))
            {
                mouseIsOver = true;
                mouseMovedSinceKey = true;
                highlightItemAt (localPos);
            }
        }

        // Opens the sub-menu of a row the pointer has rested on: entered at 5000, it opens on the
        // first tick after 5100. A changed row also closes the sub-menu of the row before it.
        if (mouseIsOver && mouseMovedSinceKey && currentChild != subMenuOwner
             && now > timeEnteredCurrentChild + (uint32) subMenuDelayMs)
        {
            const auto hadSubMenu = activeSubMenu != nullptr;

            if (currentChild != nullptr || hadSubMenu)
            {
                showSubMenuFor (currentChild);

                // Nothing opened, so subMenuOwner stays null and each tick would try again,
                // refilling a folder every time. Adding the delay to this value gives the largest
                // uint32, which no time exceeds, so the row is left alone until the highlight
                // changes.
                if (activeSubMenu == nullptr)
                    timeEnteredCurrentChild = std::numeric_limits<uint32>::max() - (uint32) subMenuDelayMs;
            }
        }

        // Uses the last position seen over the window, so a pointer at rest in a zone keeps
        // scrolling.
        const auto scrolling = scrollIfNecessary (lastMousePos, now);
        const auto interval = scrolling ? scrollIntervalMs : timerIntervalMs;

        // Restarted only when the pace changes between 50 and 20 ms.
        if (getTimerInterval() != interval)
            startTimer (interval);
    }

    //==============================================================================
    CorvPopupMenu::Window& CorvPopupMenu::Window::getRootWindow()
    {
        auto* window = this;

        while (window->parentWindow != nullptr)
            window = window->parentWindow;

        return *window;
    }

    bool CorvPopupMenu::Window::chainContains (const Component* component) const
    {
        // Covers this window and the levels below it, so callers wanting the whole menu start from
        // the root.
        for (auto* window = this; window != nullptr; window = window->activeSubMenu.get())
            if (window == component || window->isParentOf (component))
                return true;

        return false;
    }

    bool CorvPopupMenu::Window::isOverAnyMenu() const
    {
        const auto screenPos = Desktop::getMousePosition();

        for (auto* window = this; window != nullptr; window = window->activeSubMenu.get())
            if (window->getScreenBounds().contains (screenPos))
                return true;

        return false;
    }

    // Only the deepest window is the current modal one. Without this answer the levels above it
    // would get no mouse events, and the pointer could not go back to choose another row there.
    bool CorvPopupMenu::Window::canModalEventBeSentToComponent (const Component* component)
    {
        auto& root = getRootWindow();

        if (root.options.isTargetTakingItsClicks() && root.targetComponent != nullptr && component != nullptr
             && (component == root.targetComponent.getComponent() || root.targetComponent->isParentOf (component)))
            return true;

        return root.chainContains (component);
    }

    bool CorvPopupMenu::Window::hasLeftItsTarget() const
    {
        // A menu opened without a target has no place to be judged by and stays.
        if (! openedForTarget)
            return false;

        return targetComponent == nullptr || ! targetComponent->isShowing()
                || targetComponent->getScreenPosition() != targetScreenPosition;
    }

    void CorvPopupMenu::Window::inputAttemptWhenModal()
    {
        auto& root = getRootWindow();

        if (root.isOverAnyMenu())
            return;

        const auto overTarget = root.targetComponent != nullptr
                                 && root.targetComponent->getScreenBounds().contains (Desktop::getMousePosition());

        // A target that takes its own clicks decides about the menu itself.
        if (overTarget && root.options.isTargetTakingItsClicks())
            return;

        // Without a button down this is no click of the user: on Linux the window manager's every
        // reshape, restack or activation of a window the menu blocks comes here too, wherever the
        // pointer rests. The menu goes only once its target has gone from where it hangs: the
        // window minimised, or moved by its title bar.
        if (! ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        {
            if (root.hasLeftItsTarget())
                root.dismissMenu (0);

            return;
        }

        // A click on the target is left to reach it first, so that it does not reopen the menu.
        if (overTarget)
            root.postCommandMessage (dismissCommandId);
        else
            root.dismissMenu (0);
    }

    void CorvPopupMenu::Window::handleCommandMessage (int commandId)
    {
        Component::handleCommandMessage (commandId);

        // Runs from the message queue, by which time the click that posted it has been delivered.
        if (commandId == dismissCommandId)
            dismissMenu (0);
    }
}
