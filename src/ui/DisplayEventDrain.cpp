// The display's own types come with the toolkit's window system here, in this file only.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/DisplayEventDrain.h"

DisplayEventDrain::DisplayEventDrain()
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

DisplayEventDrain::~DisplayEventDrain()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void DisplayEventDrain::globalFocusChanged (juce::Component*)
{
    paintWaitingAreas();
}

bool DisplayEventDrain::paintWaitingAreas()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* symbols = juce::X11Symbols::getInstanceWithoutCreating();

    if (windowSystem == nullptr || symbols == nullptr || windowSystem->getDisplay() == nullptr)
        return false;

    auto* display = windowSystem->getDisplay();
    bool painted = false;
    juce::XWindowSystemUtilities::ScopedXLock lock;

    // Only what was read already: an empty queue costs no request to the display.
    if (symbols->xEventsQueued (display, QueuedAlready) <= 0)
        return false;

    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
    {
        auto* peer = juce::ComponentPeer::getPeer (i);
        const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
        XEvent event;

        while (symbols->xCheckTypedWindowEvent (display, window, Expose, &event) == True)
        {
            // The request is in the window's own pixels, as the toolkit's reader takes it.
            const auto& e = event.xexpose;
            const juce::Rectangle<int> area (e.x, e.y, e.width, e.height);
            peer->repaint ((area.toDouble() / peer->getPlatformScaleFactor()).getSmallestIntegerContainer());
            painted = true;
        }
    }

    return painted;
   #else
    return false;
   #endif
}
