// The library declares its window system and the display's types only when asked to, and
// only when asked before anything else includes it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "app/DisplayEventPump.h"

namespace
{
    // Soon enough that a waiting event is not noticed late; the look costs no request.
    constexpr int checkPeriodMs = 15;
}

DisplayEventPump::DisplayEventPump()
{
    startTimer (checkPeriodMs);
}

DisplayEventPump::~DisplayEventPump()
{
    stopTimer();
}

bool DisplayEventPump::deliverQueued()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return false;

    auto* display = windowSystem->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();
    int connection = -1;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;

        // Only what is queued already: nothing read, nothing waited for.
        if (x11->xEventsQueued (display, QueuedAlready) <= 0)
            return false;

        connection = x11->xConnectionNumber (display);
    }

    // The library's own handler for the connection, which takes every queued event.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
    return true;
}

void DisplayEventPump::timerCallback()
{
    deliverQueued();
}
