#pragma once

#include <juce_events/juce_events.h>

/** Hands the display's events that already wait in the display library's own queue to the
    windows. The library wakes for the display only when its connection has bytes to read;
    a request that waits for the server's reply (where the pointer is, a window's property)
    reads the events that came before the reply into that queue, and they stay there, the
    window manager's close among them, until the next event arrives on the connection: the
    next mouse move or key press. Message thread. */
class DisplayEventPump : private juce::Timer
{
public:
    DisplayEventPump();
    ~DisplayEventPump() override;

    /** Hands on what waits now; true when something did. */
    static bool deliverQueued();

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (DisplayEventPump)
};
