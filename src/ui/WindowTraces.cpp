#include "ui/WindowTraces.h"

namespace WindowTraces
{
void repaintUnder (juce::Rectangle<int> screenArea)
{
    if (screenArea.isEmpty())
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
}
