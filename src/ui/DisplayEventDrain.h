#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Paints what the display asked to paint when one of the program's windows uncovered
    part of another.

    The toolkit reads the display's events when the connection to the display has data.
    A window that closes outside that read (a menu closed by its timer, a dialog at the end
    of its loop, a drag picture that fades, a tooltip) waits for the display to confirm,
    and the display's request to paint the uncovered area arrives during that wait: it is
    queued unread, nothing is left on the connection to wake the loop, and the area keeps
    the closed window's pixels until some other event comes, such as the pointer passing.

    One of these, alive as long as the program's window, takes those requests out of the
    queue after every window that closes and asks the windows to paint the areas; only the
    paint requests: every other event keeps its place and order. */
class DisplayEventDrain : private juce::FocusChangeListener
{
public:
    DisplayEventDrain();
    ~DisplayEventDrain() override;

    /** Asks each window to paint the areas of the paint requests already read from the
        display; false when there were none. Message thread only. */
    static bool paintWaitingAreas();

private:
    // Told asynchronously after every window of the program has gone.
    void globalFocusChanged (juce::Component*) override;

    JUCE_DECLARE_NON_COPYABLE (DisplayEventDrain)
};
