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

void showMessageBoxAsync (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
{
    auto shown = std::make_shared<juce::Component::SafePointer<juce::Component>>();

    juce::AlertWindow::showMessageBoxAsync (icon, title, message, {}, nullptr,
                                            juce::ModalCallbackFunction::create ([shown] (int)
    {
        // Called just before the library deletes the box: it is drawn over once it is gone.
        if (auto* box = shown->getComponent(); box != nullptr && box->isOnDesktop())
        {
            const auto area = box->getScreenBounds();
            juce::MessageManager::callAsync ([area] { repaintUnder (area); });
        }
    }));

    // The box the library has just opened is the modal window on top.
    if (auto* box = juce::Component::getCurrentlyModalComponent(); box != nullptr && box->getName() == title)
        *shown = box;
}
}
