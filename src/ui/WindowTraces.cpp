#include "ui/WindowTraces.h"

#include "device/AppState.h"
#include "device/Log.h"
#include "ui/MessageBoxWindow.h"

#include <utility>

namespace
{
    /** The message loop has been told to end: the library shuts down next, and what a window
        still draws then would build the font and glyph caches again after the library's own
        were freed. The screen is left as it is. */
    bool drawingHasEnded()
    {
        auto* messages = juce::MessageManager::getInstanceWithoutCreating();
        return messages == nullptr || messages->hasStopMessageBeenSent();
    }
}

namespace WindowTraces
{
void repaintUnder (juce::Rectangle<int> screenArea)
{
    if (screenArea.isEmpty() || drawingHasEnded())
        return;

    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
    {
        auto* peer = juce::ComponentPeer::getPeer (i);

        if (peer == nullptr)
            continue;

        auto& window = peer->getComponent();

        if (! window.isShowing())
            continue;

        const auto local = window.getLocalArea (nullptr, screenArea).getIntersection (window.getLocalBounds());

        if (local.isEmpty())
            continue;

        window.repaint (local);
        peer->performAnyPendingRepaintsNow();
    }
}

void endFadingPictures()
{
    auto& animator = juce::Desktop::getInstance().getAnimator();

    if (! animator.isAnimating())
        return;

    juce::Array<juce::Rectangle<int>> covered;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->isVisible() && c->isAlwaysOnTop())
            covered.add (c->getScreenBounds());

    animator.cancelAllAnimations (true);

    for (const auto& area : covered)
        repaintUnder (area);
}

void repaintUnderClosing (juce::Component& window, juce::Rectangle<int>& shownArea)
{
    if (! window.isOnDesktop() || std::exchange (shownArea, {}).isEmpty() || drawingHasEnded())
        return;

    const auto area = window.getScreenBounds();
    juce::MessageManager::callAsync ([area] { repaintUnder (area); });
    repaintUnder (area);
}

void showMessageBoxAsync (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                          juce::Component* over)
{
    // Nothing opens while the program closes (a stop message of a transfer that the close cut
    // short, say): the message goes to the log only.
    if (isQuitting())
    {
        debugLog ("%s: %s", title.toRawUTF8(), message.toRawUTF8());
        return;
    }

    MessageBoxWindow::show (icon, title, message, over);
}
}
