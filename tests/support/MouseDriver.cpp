// The display's own events are read through the library's connection to the display.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "support/MouseDriver.h"

namespace
{
    // Each round reads what the display sent and gives it to the windows; the events of one
    // pointer move take one or two.
    constexpr int maxDeliveryRounds = 50;
    constexpr int deliveryPumpMs = 5;
}

void MouseDriver::movePointer (juce::Point<int> screen)
{
    juce::Desktop::setMousePosition (screen);
    deliverDisplayEvents();
}

void MouseDriver::deliverDisplayEvents()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    auto* peer = juce::ComponentPeer::getNumPeers() > 0 ? juce::ComponentPeer::getPeer (0) : nullptr;

    if (display == nullptr || peer == nullptr)
        return;

    auto& x = *juce::X11Symbols::getInstance();
    const auto window = (::Window) peer->getNativeHandle();

    for (int round = 0; round < maxDeliveryRounds; ++round)
    {
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;

            // Once the display has answered, every event of what was asked of it has been read in.
            x.xSync (display, False);

            if (x.xEventsQueued (display, QueuedAlready) == 0)
                return;

            // The library hands events on when its connection has news; events a round trip
            // read in wait for the next news, which may come only in the middle of a gesture.
            // A message of no kind to one of the program's windows is that news now.
            XEvent news {};
            news.xclient.type = ClientMessage;
            news.xclient.window = window;
            news.xclient.format = 32;
            x.xSendEvent (display, window, False, NoEventMask, &news);
            x.xFlush (display);
        }

        pump (deliveryPumpMs);
    }
}
