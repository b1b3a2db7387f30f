#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Hands the display's events that already wait in the display library's own queue to the
    windows. The library wakes for the display only when its connection has bytes to read;
    a request that waits for the server's reply reads the events that came before the reply
    into that queue, and they stay there, a window manager's close among them, until the next
    event arrives on the connection: the next mouse move or key press. The library asks such
    questions at every turn (whether a window is minimised, each time anything asks whether a
    component shows; where the pointer is), all the more while a window of the program is up.

    The main window, and each window of the program's own (a question, a message, a chooser)
    while it shows, keeps a pump: the queue is looked at on that window's redraw ticks, which
    the library runs anyway, so nothing else wakes the program, and the look reads nothing from
    the connection. Message thread. */
class DisplayEventPump
{
public:
    /** Looks at the queue on the window's redraw ticks while it lives. */
    explicit DisplayEventPump (juce::Component& window);

    /** Called after the program's own requests that wait for the display's reply: what they
        left in the queue is handed on from the message loop, before what comes next. A window
        manager's reshape of the main window left there would otherwise reach the window only
        after the next event, a list the user opens meanwhile among them, and close it. */
    static void handOnWhatWaits();

private:
    /** Hands on what waits now. */
    static void deliverQueued();

    juce::VBlankAttachment refreshes;

    JUCE_DECLARE_NON_COPYABLE (DisplayEventPump)
};
