#include "ui/CorvMenuBar.h"
#include "ui/CorvPopupMenu.h"

namespace
{
    constexpr int itemChosenCommandId = 0x436d4231;
    // While a menu is open, who has the keyboard is looked at this often; another program must
    // have had it at two looks running before the menu closes: a window manager can hold it for
    // a moment while it activates the window.
    constexpr int keyboardCheckMs = 50;
    constexpr int checksWithoutKeyboard = 2;

    /** The model's menu as the program's own menu window shows it. */
    juce::CorvPopupMenu toOwnMenu (const juce::PopupMenu& menu)
    {
        juce::CorvPopupMenu own;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSeparator)
                own.addSeparator();
            else if (item.subMenu != nullptr)
                own.addSubMenu (item.text, toOwnMenu (*item.subMenu), item.isEnabled, {}, item.isTicked, item.itemID);
            else
                own.addItem (item.itemID, item.text, item.isEnabled, item.isTicked);
        }

        return own;
    }
}

//==============================================================================
/** One name of the bar: where it is, and what a screen reader tells and does with it. The bar
    takes the pointer itself. */
class CorvMenuBar::NameComponent : public juce::Component
{
public:
    NameComponent (CorvMenuBar& bar, const juce::String& text) : owner (bar)
    {
        setName (text);
        setTitle (text);
        setInterceptsMouseClicks (false, false);
    }

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        auto open = [this] { owner.openMenu (indexInBar()); };

        return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::menuItem,
                                                             juce::AccessibilityActions()
                                                                 .addAction (juce::AccessibilityActionType::focus,
                                                                             [this] { owner.setHighlighted (indexInBar()); })
                                                                 .addAction (juce::AccessibilityActionType::press, open)
                                                                 .addAction (juce::AccessibilityActionType::showMenu, open));
    }

    int indexInBar() const
    {
        for (size_t i = 0; i < owner.names.size(); ++i)
            if (owner.names[i].get() == this)
                return (int) i;

        return -1;
    }

    CorvMenuBar& owner;
};

//==============================================================================
CorvMenuBar::CorvMenuBar (juce::MenuBarModel* model)
    : juce::MenuBarComponent (nullptr)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    keyboardWatch.onTick = [this] { followKeyboardOwner(); };

    // Set here, not in the base's constructor, so that the names are this bar's own.
    setModel (model);
}

CorvMenuBar::~CorvMenuBar()
{
    keyboardWatch.stopTimer();
    // A menu still open closes with its bar, choosing nothing.
    currentOpening = 0;

    if (openIndex >= 0)
        juce::CorvPopupMenu::dismissAllActiveMenus();
}

//==============================================================================
void CorvMenuBar::menuBarItemsChanged (juce::MenuBarModel*)
{
    juce::StringArray newNames;

    if (auto* model = getModel())
        newNames = model->getMenuBarNames();

    auto same = (int) names.size() == newNames.size();

    for (size_t i = 0; same && i < names.size(); ++i)
        same = names[i]->getName() == newNames[(int) i];

    if (same)
        return;

    openMenu (-1);
    highlightedIndex = -1;
    names.clear();

    for (const auto& name : newNames)
    {
        names.push_back (std::make_unique<NameComponent> (*this, name));
        addAndMakeVisible (*names.back());
    }

    resized();
    repaint();
}

void CorvMenuBar::resized()
{
    int x = 0;

    for (size_t i = 0; i < names.size(); ++i)
    {
        const auto width = getLookAndFeel().getMenuBarItemWidth (*this, (int) i, names[i]->getName());
        names[i]->setBounds (x, 0, width, getHeight());
        x += width;
    }
}

void CorvMenuBar::paint (juce::Graphics& g)
{
    auto& lf = getLookAndFeel();
    const auto isMouseOverBar = openIndex >= 0 || highlightedIndex >= 0 || isMouseOver();

    lf.drawMenuBarBackground (g, getWidth(), getHeight(), isMouseOverBar, *this);

    for (size_t i = 0; i < names.size(); ++i)
    {
        const auto area = names[i]->getBounds();
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (area.getX(), 0);
        g.reduceClipRegion (0, 0, area.getWidth(), area.getHeight());
        lf.drawMenuBarItem (g, area.getWidth(), area.getHeight(), (int) i, names[i]->getName(),
                            (int) i == highlightedIndex, (int) i == openIndex, isMouseOverBar, *this);
    }
}

int CorvMenuBar::getIndexAt (juce::Point<int> position) const
{
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i]->getBounds().contains (position))
            return (int) i;

    return -1;
}

void CorvMenuBar::repaintName (int index)
{
    if (juce::isPositiveAndBelow (index, (int) names.size()))
        repaint (names[(size_t) index]->getBounds().expanded (2, 0));
}

void CorvMenuBar::setHighlighted (int index)
{
    if (highlightedIndex == index)
        return;

    repaintName (highlightedIndex);
    highlightedIndex = index;
    repaintName (highlightedIndex);
}

//==============================================================================
void CorvMenuBar::openMenu (int index)
{
    if (index == openIndex)
        return;

    auto* model = getModel();
    const auto opens = model != nullptr && juce::isPositiveAndBelow (index, (int) names.size());
    const auto wasOpen = openIndex >= 0;

    // The menu shown so far goes first; its end, heard later, is no longer this bar's concern.
    currentOpening = opens ? ++openings : 0;

    if (wasOpen)
        juce::CorvPopupMenu::dismissAllActiveMenus();

    openIndex = opens ? index : -1;
    setHighlighted (opens ? index : getIndexAt (getMouseXYRelative()));
    repaint();

    if (wasOpen != opens && model != nullptr)
        model->handleMenuBarActivate (opens);

    if (! opens)
    {
        keyboardWatch.stopTimer();
        return;
    }

    hadKeyboard = juce::Process::isForegroundProcess();
    ticksWithoutKeyboard = 0;
    keyboardWatch.startTimer (keyboardCheckMs);

    auto& name = *names[(size_t) index];
    // The menu window shows the menu object as long as it is open: the callback keeps it.
    auto menu = std::make_shared<juce::CorvPopupMenu> (toOwnMenu (model->getMenuForIndex (index, name.getName())));
    menu->setLookAndFeel (&getLookAndFeel());

    menu->showMenuAsync (juce::CorvPopupMenu::Options().withTargetComponent (this)
                                                       .withTargetScreenArea (localAreaToGlobal (name.getBounds()))
                                                       .withMinimumWidth (name.getWidth())
                                                       .withTargetTakingItsClicks(),
                         [safeThis = SafePointer<CorvMenuBar> (this), menu, opening = currentOpening, index] (int result)
                         {
                             if (safeThis != nullptr)
                                 safeThis->menuClosed (opening, index, result);
                         });
}

void CorvMenuBar::menuClosed (int opening, int index, int result)
{
    if (opening != currentOpening)
        return;

    currentOpening = 0;
    keyboardWatch.stopTimer();
    openIndex = -1;
    setHighlighted (getIndexAt (getMouseXYRelative()));
    repaint();

    if (auto* model = getModel())
        model->handleMenuBarActivate (false);

    // The choice acts from a message of its own, as the library's bar does: it may open windows
    // of its own and run their loops.
    if (result != 0)
    {
        chosenItem = result;
        chosenMenu = index;
        postCommandMessage (itemChosenCommandId);
    }
}

void CorvMenuBar::handleCommandMessage (int commandId)
{
    if (commandId != itemChosenCommandId || chosenMenu < 0)
        return;

    const auto item = chosenItem;
    const auto menuIndex = chosenMenu;
    chosenMenu = -1;

    if (auto* model = getModel())
        model->menuItemSelected (item, menuIndex);
}

void CorvMenuBar::followKeyboardOwner()
{
    if (juce::Process::isForegroundProcess())
    {
        hadKeyboard = true;
        ticksWithoutKeyboard = 0;
        return;
    }

    // A menu left open over another program's window would outlive what it was about.
    if (hadKeyboard && ++ticksWithoutKeyboard >= checksWithoutKeyboard)
        openMenu (-1);
}

//==============================================================================
void CorvMenuBar::mouseEnter (const juce::MouseEvent& e)
{
    mouseMove (e);
    repaint();
}

void CorvMenuBar::mouseExit (const juce::MouseEvent& e)
{
    // Where it left: back on the name it left from, it has moved.
    pointerMovedTo (e.getEventRelativeTo (this).getPosition());

    if (openIndex < 0)
        setHighlighted (-1);

    repaint();
}

void CorvMenuBar::mouseMove (const juce::MouseEvent& e)
{
    const auto position = e.getEventRelativeTo (this).getPosition();
    const auto moved = pointerMovedTo (position);
    const auto index = getIndexAt (position);

    if (openIndex < 0)
    {
        setHighlighted (index);
        return;
    }

    // With a menu open, the pointer moving onto another name opens that one. Only a move does:
    // the display reports a pointer at rest again as menu windows come and go, and the name
    // under it would undo Left and Right.
    if (moved && index >= 0)
        openMenu (index);
}

void CorvMenuBar::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.getEventRelativeTo (this).getPosition();
    pointerMovedTo (position);
    const auto index = getIndexAt (position);

    // A click on the open name, or beside the names, closes the menu; on another name it opens that one.
    openMenu (index == openIndex ? -1 : index);
}

void CorvMenuBar::mouseDrag (const juce::MouseEvent& e)
{
    const auto position = e.getEventRelativeTo (this).getPosition();
    pointerMovedTo (position);
    const auto index = getIndexAt (position);

    if (openIndex >= 0 && index >= 0)
        openMenu (index);
}

void CorvMenuBar::mouseUp (const juce::MouseEvent& e)
{
    pointerMovedTo (e.getEventRelativeTo (this).getPosition());

    // A menu opened by the press stays open: its own window takes the release over an item.
}

bool CorvMenuBar::pointerMovedTo (juce::Point<int> position)
{
    const auto moved = ! lastPointerPosition.has_value() || *lastPointerPosition != position;
    lastPointerPosition = position;
    return moved;
}

bool CorvMenuBar::keyPressed (const juce::KeyPress& key)
{
    const auto count = (int) names.size();

    if (count == 0)
        return false;

    const auto current = juce::jlimit (0, count - 1, openIndex);

    if (key.isKeyCode (juce::KeyPress::leftKey))
    {
        openMenu ((current + count - 1) % count);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::rightKey))
    {
        openMenu ((current + 1) % count);
        return true;
    }

    return false;
}
