#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "support/TestTimeScale.h"

#include <optional>

/** A hand on the mouse for GUI tests: presses, moves and releases enter through the window's
    peer at real screen positions, the way the display's pointer events do. The library then
    does the rest as for a user: it finds the component under the pointer, captures it on the
    press, lets the component's own mouse handlers select rows and start drags, and its
    drag-and-drop container finds the target under the pointer and calls its enter, move,
    exit and drop handlers.

    The window must be on the desktop (show()). The display's own pointer is parked in the
    screen's far corner, outside the window, so that no real enter or motion event lands in
    the middle of a driven gesture. */
class MouseDriver
{
public:
    explicit MouseDriver (juce::Component& window) : top (&window) {}

    ~MouseDriver()
    {
        if (buttonDown)
            release();

        juce::ModifierKeys::currentModifiers = {};
    }

    /** Puts a top-level component on the desktop at the screen's top left and waits until it shows. */
    static bool show (juce::Component& window)
    {
        const auto area = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
        movePointer (area.getBottomRight() - juce::Point<int> (1, 1));
        window.setTopLeftPosition (area.getTopLeft());
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);

        return waitFor ([&] { return window.isShowing() && window.getPeer() != nullptr; });
    }

    /** Moves the display's own pointer (which an open menu follows) and lets the windows hear
        every crossing and motion that move causes before the call returns. Heard later, in the
        middle of a driven gesture, such an event would carry the pointer's real place and
        buttons into it: a held drag would jump to where the pointer was, or be let go. */
    static void movePointer (juce::Point<int> screen);

    /** Returns once the display has done what the program asked of it so far (a window moved or
        resized, a pointer warped) and the windows have heard every event that brought. */
    static void deliverDisplayEvents();

    /** Lets queued messages (repaints, async updates, timers) run for a moment. */
    static void pump (int milliseconds = 5)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** Pumps until the condition holds, at most timeoutMs. The time-out only tells what never
        comes from what comes late, and a machine whose cores are all busy is late. */
    template <typename Condition>
    static bool waitFor (Condition condition, int timeoutMs = 20000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) TestTimeScale::ms (timeoutMs);

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            pump (5);
        }

        return true;
    }

    /** Pumps until a timer of that period, started now, has fired ticks times, and what those
        ticks posted has been delivered. Every timer of the program with that period or a shorter
        one has fired at least as often meanwhile, however slow the machine: for a check that
        nothing more happens once the program's own timer has had its say. */
    static bool letTicksPass (int periodMs, int ticks = 1, int timeoutMs = 10000)
    {
        TickCounter counter (periodMs);

        if (! waitFor ([&] { return counter.fired >= ticks; }, timeoutMs))
            return false;

        counter.stopTimer();
        return deliverPosted (timeoutMs);
    }

    /** Counts the ticks of a timer of that period from its making: the program's timers of that
        period or a shorter one have ticked at least as often since. */
    struct TickCounter : private juce::Timer
    {
        explicit TickCounter (int periodMs) { startTimer (periodMs); }
        ~TickCounter() override { stopTimer(); }

        using juce::Timer::stopTimer;
        int fired = 0;

    private:
        void timerCallback() override { ++fired; }
    };

    /** Pumps until every message posted before the call has been delivered. */
    static bool deliverPosted (int timeoutMs = 3000)
    {
        auto delivered = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });
        return waitFor ([delivered] { return *delivered; }, timeoutMs);
    }

    //==============================================================================
    /** The screen position of a point given in a component's own coordinates. */
    static juce::Point<int> on (const juce::Component& c, juce::Point<int> local)
    {
        return c.localPointToGlobal (local);
    }

    /** A point on a list's row, scrolled into view first: a third of the way down, below the
        gap above the row where a drop inserts, and above the middle, past which the library
        counts the point towards the next row. */
    static juce::Point<int> rowBody (juce::ListBox& list, int row)
    {
        list.scrollToEnsureRowIsOnscreen (row);
        const auto r = list.getRowPosition (row, true);
        return on (list, { r.getCentreX(), r.getY() + r.getHeight() / 3 });
    }

    /** Just below the top edge of a list's row: the gap above the row, where a drop inserts. */
    static juce::Point<int> rowTopEdge (juce::ListBox& list, int row)
    {
        list.scrollToEnsureRowIsOnscreen (row);
        const auto r = list.getRowPosition (row, true);
        return on (list, { r.getCentreX(), r.getY() + 1 });
    }

    /** The tree item showing file (a file tree names its items by their full path), or null. */
    static juce::TreeViewItem* findTreeItem (juce::TreeView& tree, const juce::File& file)
    {
        for (int i = 0; i < tree.getNumRowsInTree(); ++i)
            if (auto* item = tree.getItemOnRow (i); item != nullptr && item->getUniqueName() == file.getFullPathName())
                return item;

        return nullptr;
    }

    /** The middle of the text of the tree row showing file, scrolled into view. The tree lists
        its folder in the background and makes its rows anew when the listing ends (a row picked
        before then loses its selection): this waits for the listing to end first. Gives the
        origin when the file is not listed. */
    static juce::Point<int> treeRow (juce::FileTreeComponent& tree, const juce::File& file)
    {
        if (! waitFor ([&] { return ! tree.directoryContentsList.isStillLoading() && findTreeItem (tree, file) != nullptr; }))
            return {};

        // The listing's end reaches the tree as a message.
        pump (20);
        auto* item = findTreeItem (tree, file);

        if (item == nullptr)
            return {};

        tree.scrollToKeepItemVisible (item);
        const auto r = item->getItemPosition (true);
        return on (tree, { juce::jmin (r.getX() + 30, r.getRight() - 2), r.getCentreY() });
    }

    //==============================================================================
    void moveTo (juce::Point<int> screen)
    {
        send (screen, buttonDown ? juce::ModifierKeys::leftButtonModifier : 0);
    }

    /** Moves from where the pointer is to a screen position in steps, letting messages run
        between them, as a hand moves. */
    void moveInSteps (juce::Point<int> screen, int steps = 12)
    {
        const auto from = last;

        for (int i = 1; i <= steps; ++i)
        {
            moveTo (from + (screen - from) * i / steps);
            pump();
        }
    }

    /** Presses the left button at a screen position, with the keys (Shift, Ctrl) held. */
    void press (juce::Point<int> screen, juce::ModifierKeys keys = {})
    {
        // Far enough in time from the last press that the library never sees a double click.
        clock += 1000;
        juce::ModifierKeys::currentModifiers = keys;
        send (screen, 0);
        buttonDown = true;
        send (screen, juce::ModifierKeys::leftButtonModifier);
    }

    /** Lets the button up where the pointer is, or at another place (a quick hand's release
        can come before its last move is heard). */
    void release (std::optional<juce::Point<int>> at = {})
    {
        buttonDown = false;
        send (at.value_or (last), 0);
        juce::ModifierKeys::currentModifiers = {};
    }

    void click (juce::Point<int> screen, juce::ModifierKeys keys = {})
    {
        press (screen, keys);
        release();
        pump();
    }

    /** One notch of the wheel at a screen position: up when steps is positive. */
    void wheel (juce::Point<int> screen, int steps)
    {
        moveTo (screen);

        if (auto* peer = top != nullptr ? top->getPeer() : nullptr)
        {
            juce::MouseWheelDetails details;
            details.deltaX = 0.0f;
            details.deltaY = (float) steps * 0.25f;
            details.isReversed = false;
            details.isSmooth = false;
            details.isInertial = false;
            clock += 20;
            peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (screen.toFloat()),
                                    clock, details);
        }

        pump();
    }

    /** Two clicks close enough in time that the library counts a double click. */
    void doubleClick (juce::Point<int> screen)
    {
        click (screen);
        send (screen, 0);
        buttonDown = true;
        send (screen, juce::ModifierKeys::leftButtonModifier);
        release();
        pump();
    }

    /** Presses at from, moves there in steps, stays a moment over the target and lets go
        (drop()), as a user drags. */
    bool drag (juce::Point<int> from, juce::Point<int> to, int steps = 12)
    {
        press (from);
        pump();
        moveInSteps (to, steps);
        pump (20);
        return drop();
    }

    /** Releases the button that holds a drag (where the pointer is, unless told). Gives whether a drag-and-drop was under way when
        the button came up; the drop's handlers have run on return, and the drag's picture is
        gone: it fades out in a window of its own, which must not outlive the library at the
        end of the run. */
    bool drop (std::optional<juce::Point<int>> at = {})
    {
        auto* container = dynamic_cast<juce::DragAndDropContainer*> (top.getComponent());

        if (container == nullptr)
            container = juce::DragAndDropContainer::findParentDragContainerFor (top.getComponent());

        const bool dragging = container != nullptr && container->isDragAndDropActive();
        release (at);
        pump();

        waitFor ([&]
        {
            return (container == nullptr || ! container->isDragAndDropActive())
                && ! juce::Desktop::getInstance().getAnimator().isAnimating();
        });

        return dragging;
    }

private:
    void send (juce::Point<int> screen, int buttons)
    {
        // A window that has gone takes nothing more: the caller finds it gone.
        if (top == nullptr)
            return;

        auto* peer = top->getPeer();
        jassert (peer != nullptr);   // show() the window first

        if (peer == nullptr)
            return;

        last = screen;
        clock += 20;
        const auto mods = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons);
        // The display's layer records the buttons before it hands the event on; code that asks
        // for the buttons held (a popup menu's own timer does) then gets the same answer.
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (screen.toFloat()),
                                mods, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                clock);
    }

    juce::Component::SafePointer<juce::Component> top;
    juce::Point<int> last;
    bool buttonDown = false;
    juce::int64 clock = juce::Time::currentTimeMillis();
};
