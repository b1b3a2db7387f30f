// The library declares its window system and the display's types only when asked to, and
// only when asked before anything else includes it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "ui/DisplayEventPump.h"

namespace
{
    bool eventsWait (::Display* display)
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;

        // Only what is queued already: nothing read, nothing waited for.
        return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) > 0;
    }

    ::Display* getDisplay()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    }
}

DisplayEventPump::DisplayEventPump (juce::Component& window)
    : refreshes (&window, [] { handOnWhatWaits(); })
{
}

void DisplayEventPump::handOnWhatWaits()
{
    // Handed on from the message loop, not from inside the caller: an event may close the
    // window whose tick, or whose question, this is.
    if (auto* display = getDisplay(); display != nullptr && eventsWait (display))
        juce::MessageManager::callAsync ([] { deliverQueued(); });
}

void DisplayEventPump::deliverQueued()
{
    auto* display = getDisplay();

    if (display == nullptr || ! eventsWait (display))
        return;

    int connection = -1;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        connection = juce::X11Symbols::getInstance()->xConnectionNumber (display);
    }

    // The library's own handler for the connection, which takes every queued event.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
}
