/*
 * Keeps a menu as a list of items it owns and shows it in a modal window. The add methods append
 * to that list, and the show methods meet in showWithCallback(), which opens the window and ties
 * its lifetime to a completion callback. That callback deletes the window when the modal state
 * ends and hands the keyboard focus back. Only show() waits for the choice; showMenuAsync()
 * returns at once, so the menu object must then outlive its window.
 */
#include "ui/CorvPopupMenu.h"
#include "ui/CorvPopupMenuWindow.h"
#include "ui/DialogRunner.h"
#include "ui/DisplayEventPump.h"

namespace juce
{
    namespace
    {
        /** Wraps a plain component as a custom row with a fixed ideal size. */
        class NormalComponentWrapper : public CorvPopupMenu::CustomComponent
        {
        public:
            NormalComponentWrapper (Component* comp, int w, int h, bool triggerMenuItemAutomaticallyWhenClicked)
                : CustomComponent (triggerMenuItemAutomaticallyWhenClicked), width (w), height (h)
            {
                // Adding the component as a child also hands it over: the destructor deletes it,
                // so it has to be allocated with new and not be owned elsewhere.
                addAndMakeVisible (comp);
            }

            ~NormalComponentWrapper() override { deleteAllChildren(); }

            void getIdealSize (int& idealWidth, int& idealHeight) override
            {
                idealWidth = width;
                idealHeight = height;
            }

            void resized() override
            {
                // There is no child left if the component was deleted or moved to another parent
                // in the meantime.
                if (auto* child = getChildComponent (0))
                    child->setBounds (getLocalBounds());
            }

        private:
            int width, height;
        };

        /** A section header row. */
        class HeaderItemComponent : public CorvPopupMenu::CustomComponent
        {
        public:
            // Passing false keeps a header from being chosen: canBeTriggered() refuses a custom
            // row that does not trigger by itself.
            explicit HeaderItemComponent (const String& name) : CustomComponent (false)
            {
                setName (name);
            }

            void paint (Graphics& g) override
            {
                getLookAndFeel().drawPopupMenuSectionHeader (g, getLocalBounds(), getName());
            }

            void getIdealSize (int& idealWidth, int& idealHeight) override
            {
                getLookAndFeel().getIdealPopupMenuItemSize (getName(), false, -1, idealWidth, idealHeight);
                // Headers get half as much height again and a quarter more width than a plain row
                // of that text: 100 by 20 becomes 125 by 30.
                idealHeight += idealHeight / 2;
                idealWidth += idealWidth / 4;
            }
        };
    }

    //==============================================================================
    CorvPopupMenu::CustomComponent::CustomComponent (bool isTriggeredAutomatically)
        : triggeredAutomatically (isTriggeredAutomatically)
    {
    }

    void CorvPopupMenu::CustomComponent::setHighlighted (bool shouldBeHighlighted)
    {
        if (highlighted != shouldBeHighlighted)
        {
            highlighted = shouldBeHighlighted;
            repaint();
        }
    }

    //==============================================================================
    CorvPopupMenu::Item::Item (const Item& other)
        : itemId (other.itemId),
          text (other.text),
          folderPaths (other.folderPaths),
          folderPath (other.folderPath),
          selectedFile (other.selectedFile),
          param (other.param),
          pathListMode (other.pathListMode),
          textColour (other.textColour),
          isActive (other.isActive),
          isSeparator (other.isSeparator),
          isTicked (other.isTicked),
          usesColour (other.usesColour),
          icon (other.icon != nullptr ? other.icon->createCopy() : nullptr),
          customComponent (other.customComponent),
          subMenu (other.subMenu != nullptr ? std::make_unique<CorvPopupMenu> (*other.subMenu) : nullptr)
    {
    }

    bool CorvPopupMenu::Item::canBeTriggered() const noexcept
    {
        // Id 0 cannot be chosen because 0 is also the result of a menu that ended without a
        // choice. A row with a submenu only leads on to it, even when it has an id.
        return isActive && ! isSeparator && subMenu == nullptr && itemId != 0
            && (customComponent == nullptr || customComponent->isTriggeredAutomatically());
    }

    bool CorvPopupMenu::Item::hasActiveSubMenu() const noexcept
    {
        // An empty submenu cannot be opened, except on a folder row, which counts even while its
        // list is still empty.
        return isActive && subMenu != nullptr && (! subMenu->items.isEmpty() || isFolderItem());
    }

    //==============================================================================
    CorvPopupMenu::Options CorvPopupMenu::Options::withTargetComponent (Component* target) const
    {
        // Like the other with... methods, this works on a copy and leaves the original options
        // alone: the returned object is the one to use.
        auto o = *this;
        o.targetComponent = target;

        // This overwrites the target area. A caller who wants a part of the component, as the menu
        // bar does for one name, calls withTargetScreenArea() afterwards. A null target leaves the
        // area as it was.
        if (target != nullptr)
            o.targetArea = target->getScreenBounds();

        return o;
    }

    CorvPopupMenu::Options CorvPopupMenu::Options::withTargetScreenArea (Rectangle<int> area) const
    {
        auto o = *this;
        o.targetArea = area;
        return o;
    }

    CorvPopupMenu::Options CorvPopupMenu::Options::withMinimumWidth (int width) const
    {
        auto o = *this;
        o.minWidth = width;
        return o;
    }

    CorvPopupMenu::Options CorvPopupMenu::Options::withMaximumNumColumns (int columns) const
    {
        auto o = *this;
        o.maxColumns = columns;
        return o;
    }

    CorvPopupMenu::Options CorvPopupMenu::Options::withStandardItemHeight (int height) const
    {
        auto o = *this;
        o.standardHeight = height;
        return o;
    }

    CorvPopupMenu::Options CorvPopupMenu::Options::withItemThatMustBeVisible (int itemId) const
    {
        auto o = *this;
        o.visibleItemId = itemId;
        return o;
    }

    CorvPopupMenu::Options CorvPopupMenu::Options::withTargetTakingItsClicks() const
    {
        auto o = *this;
        o.targetTakesClicks = true;
        return o;
    }

    //==============================================================================
    CorvPopupMenu::CorvPopupMenu() = default;

    CorvPopupMenu::CorvPopupMenu (const CorvPopupMenu& other)
    {
        copyFrom (other);
    }

    CorvPopupMenu& CorvPopupMenu::operator= (const CorvPopupMenu& other)
    {
        // copyFrom() empties the list before it reads the other one, so assigning a menu to itself
        // would lose its items.
        if (this != &other)
            copyFrom (other);

        return *this;
    }

    // The shared lists belong to whoever created them: never freed here.
    CorvPopupMenu::~CorvPopupMenu() = default;

    // Items are copied in depth, with icons and whole submenus of their own, so either menu can
    // change without the other. Custom components and the path and name lists are not duplicated:
    // both menus point to the same ones.
    void CorvPopupMenu::copyFrom (const CorvPopupMenu& other)
    {
        items.clear();

        for (auto* item : other.items)
            items.add (new Item (*item));

        lookAndFeel = other.lookAndFeel;
        pathList = other.pathList;
        nameList = other.nameList;
        param = other.param;
        showExtensions = other.showExtensions;
        ownerComboBox = other.ownerComboBox;
        pathListMode = other.pathListMode;
    }

    void CorvPopupMenu::clear()
    {
        items.clear();
    }

    int CorvPopupMenu::addItem (int itemId, const String& text, bool isActive, bool isTicked)
    {
        auto* item = new Item();
        item->itemId = itemId;
        item->text = text;
        item->isActive = isActive;
        item->isTicked = isTicked;
        items.add (item);
        // The index counts separators too, and the icon variants use it to reach the item just
        // added.
        return items.size() - 1;
    }

    void CorvPopupMenu::addItem (int itemId, const String& text, bool isActive, bool isTicked, const Drawable* icon)
    {
        const auto index = addItem (itemId, text, isActive, isTicked);

        if (icon != nullptr)
            items[index]->icon = icon->createCopy();
    }

    void CorvPopupMenu::addItemWithIcon (int itemId, const String& text, bool isActive, bool isTicked, const Image& icon)
    {
        const auto index = addItem (itemId, text, isActive, isTicked);

        // An invalid image, such as the default empty one, leaves the row without an icon.
        if (icon.isValid())
        {
            auto drawable = std::make_unique<DrawableImage>();
            drawable->setImage (icon);
            items[index]->icon = std::move (drawable);
        }
    }

    void CorvPopupMenu::addColouredItem (int itemId, const String& text, Colour colour,
                                         bool isActive, bool isTicked, const Image& icon)
    {
        addItemWithIcon (itemId, text, isActive, isTicked, icon);
        items.getLast()->textColour = colour;
        items.getLast()->usesColour = true;
    }

    void CorvPopupMenu::addCustomItem (int itemId, CustomComponent* customComponent)
    {
        // The row has no text, since the component draws it, and starts active. Whether a click
        // chooses it depends on the component's own trigger flag.
        addItem (itemId, {}, true, false);
        items.getLast()->customComponent = customComponent;
    }

    void CorvPopupMenu::addCustomItem (int itemId, Component* component, int idealWidth, int idealHeight,
                                       bool triggerMenuItemAutomaticallyWhenClicked)
    {
        // The wrapper takes over the component and reports the given size as its ideal one,
        // whatever size the component has now.
        addCustomItem (itemId, new NormalComponentWrapper (component, idealWidth, idealHeight,
                                                           triggerMenuItemAutomaticallyWhenClicked));
    }

    void CorvPopupMenu::addSubMenu (const String& name, const CorvPopupMenu& subMenu, bool isActive,
                                    const Image& icon, bool isTicked, int itemId)
    {
        addItemWithIcon (itemId, name, isActive, isTicked, icon);
        // The submenu is copied here: later changes to the caller's object do not reach this menu.
        // getItemSubMenu() gives access to the copy.
        items.getLast()->subMenu = std::make_unique<CorvPopupMenu> (subMenu);
    }

    void CorvPopupMenu::addSeparator()
    {
        // A separator is dropped at the top of the menu or right after another, so callers can add
        // one after each group without checking whether the group was empty. One added last stays.
        if (items.isEmpty() || items.getLast()->isSeparator)
            return;

        auto* item = new Item();
        item->isSeparator = true;
        items.add (item);
    }

    void CorvPopupMenu::addSectionHeader (const String& title)
    {
        addCustomItem (headerItemId, new HeaderItemComponent (title));
    }

    // Separators are left out but headers count. With the rows A, separator, B the answer is 2
    // although B has index 2, so the count is no limit for a loop over indices.
    int CorvPopupMenu::getNumItems() const noexcept
    {
        int count = 0;

        for (auto* item : items)
            if (! item->isSeparator)
                ++count;

        return count;
    }

    bool CorvPopupMenu::containsAnyActiveItems() const noexcept
    {
        for (auto* item : items)
        {
            if (item->isSeparator)
                continue;

            // A row with a submenu is judged by what is inside it, at any depth, and not by its
            // own flag: a submenu holding only disabled rows adds nothing.
            if (item->subMenu != nullptr ? item->subMenu->containsAnyActiveItems() : item->isActive)
                return true;
        }

        return false;
    }

    CorvPopupMenu* CorvPopupMenu::getItemSubMenu (int index) const
    {
        if (! isPositiveAndBelow (index, items.size()))
            return nullptr;

        // The index is a position in the list, separators included. The menu keeps ownership; the
        // result is null for a row without a submenu.
        return items.getUnchecked (index)->subMenu.get();
    }

    void CorvPopupMenu::createFileLists()
    {
        pathList = new StringArray();
        nameList = new StringArray();
    }

    // Only this menu's pointers are cleared. Copies made earlier hold the same addresses, so the
    // lists may go only once no copy uses them any more.
    void CorvPopupMenu::deleteFileLists()
    {
        delete pathList;
        delete nameList;
        pathList = nullptr;
        nameList = nullptr;
    }

    //==============================================================================
    namespace
    {
        /** True while the component's window holds the display's keyboard. */
        bool windowHoldsKeys (Component& component)
        {
            // A component that is in no window on the desktop has no peer, and counts as not
            // holding the keys.
            auto* peer = component.getPeer();
            const auto holds = peer != nullptr && peer->isFocused();
            // The question waits for the display's reply: what it left queued is handed on.
            DisplayEventPump::handOnWhatWaits();
            return holds;
        }

        /** Deletes the root window when the menu closes and gives the keyboard
            focus back to the component that had it, while its window has the keys. */
        class PopupMenuCompletionCallback : public ModalComponentManager::Callback
        {
        public:
            void modalStateFinished (int) override
            {
                // The window goes first, so that the focus is given back with the menu already off
                // the screen.
                window.reset();

                // Only within the window that still has the keys: a menu that closed because
                // the user went to another program must not take them back from it.
                if (previousFocus != nullptr && previousFocus->isShowing()
                     && ! previousFocus->isCurrentlyBlockedByAnotherModalComponent()
                     && windowHoldsKeys (*previousFocus))
                    previousFocus->grabKeyboardFocus();
            }

            std::unique_ptr<Component> window;
            // Noted when the callback is constructed, so that has to happen before the menu window
            // is shown. The safe pointer turns null if the component is deleted while the menu is
            // open.
            Component::SafePointer<Component> previousFocus { Component::getCurrentlyFocusedComponent() };
        };
    }

    int CorvPopupMenu::showWithCallback (const Options& options, ModalComponentManager::Callback* userCallback,
                                         bool canBeModal)
    {
        // Owns the caller's callback until the modal manager takes it over, so the early return
        // below frees it as well.
        std::unique_ptr<ModalComponentManager::Callback> userCallbackDeleter (userCallback);

        if (items.isEmpty())
        {
            // The caller still hears that the menu is over, so that it can reset its state.
            if (userCallback != nullptr)
                userCallback->modalStateFinished (0);

            return 0;
        }

        auto callback = std::make_unique<PopupMenuCompletionCallback>();
        auto* window = new Window (*this, nullptr, options, options.getTargetScreenArea(), 0);
        callback->window.reset (window);

        window->setVisible (true);
        // False leaves the keyboard focus where it is. The modal manager owns the user's callback
        // from here on.
        window->enterModalState (false, userCallbackDeleter.release());
        // This must follow enterModalState(): the manager attaches a callback only to a component
        // that is already modal and deletes it otherwise, which would take the window along. JUCE
        // runs the callback attached last first, so the window is gone and the focus restored
        // before the user's callback hears the result.
        ModalComponentManager::getInstance()->attachCallback (window, callback.release());
        window->toFront (false);

        // Both conditions are needed: showMenuAsync() may be given a null callback and must still
        // not wait. For an asynchronous menu the 0 returned below says nothing about the choice.
        if (userCallback == nullptr && canBeModal)
            return DialogRunner::runUnscriptedLoop (*window);

        return 0;
    }

    int CorvPopupMenu::show()
    {
        return show (Options());
    }

    int CorvPopupMenu::show (const Options& options)
    {
        // Blocks in a loop of its own until the menu closes. Messages are handled meanwhile, so
        // the caller's surroundings may have changed when it returns.
        return showWithCallback (options, nullptr, true);
    }

    void CorvPopupMenu::showMenuAsync (const Options& options, ModalComponentManager::Callback* callback)
    {
        showWithCallback (options, callback, false);
    }

    void CorvPopupMenu::showMenuAsync (const Options& options, std::function<void (int)> callback)
    {
        // The function is wrapped in a callback object that the modal manager deletes after use.
        // Whatever the function captures lives as long, which is how the menu bar keeps its menu
        // alive while the window is open.
        showWithCallback (options, ModalCallbackFunction::create (std::move (callback)), false);
    }

    // The end of a dismissed menu can reach its callback later than this call. A caller that opens
    // another menu straight away has to tell the two apart, as the menu bar does with its opening
    // numbers.
    bool CorvPopupMenu::dismissAllActiveMenus()
    {
        return Window::dismissAll();
    }
}
