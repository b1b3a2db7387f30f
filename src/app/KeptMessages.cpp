#include "app/KeptMessages.h"

#include "ui/VeldmarkDialogWindow.h"

#include <algorithm>

KeptMessages::~KeptMessages()
{
    if (programWindow != nullptr)
        programWindow->removeComponentListener (this);

    // Ended as their screen would have ended them, then deleted.
    for (auto& k : kept)
    {
        k.watch.reset();

        if (k.window != nullptr && k.window->isCurrentlyModal (false))
            k.window->exitModalState (unitChangeExitCode);
    }

    kept.clear();
}

void KeptMessages::keep (std::unique_ptr<juce::Component> message, juce::Component& shell)
{
    if (message == nullptr)
        return;

    juce::Component::SafePointer<juce::Component> window (message.get());

    // About the unit's preset: it goes with the unit, as its screen would have gone.
    auto watch = std::make_unique<UnitWatch> ([window] (UnitWatch::Change change)
    {
        if (change != UnitWatch::Change::back && window != nullptr && window->isCurrentlyModal (false))
            window->exitModalState (unitChangeExitCode);
    });

    // With no unit linked any more, it ends now, as with its screen.
    if (! watch->isUnitPresent())
    {
        if (message->isCurrentlyModal (false))
            message->exitModalState (unitChangeExitCode);

        return;
    }

    if (auto* top = shell.getTopLevelComponent(); top != programWindow.getComponent())
    {
        if (programWindow != nullptr)
            programWindow->removeComponentListener (this);

        programWindow = top;
        top->addComponentListener (this);
    }

    const auto placed = message->getBounds();
    kept.push_back ({ std::move (message), std::move (watch), placed });
}

void KeptMessages::forget (juce::Component* message)
{
    const auto found = std::find_if (kept.begin(), kept.end(), [message] (const Kept& k) { return k.window.get() == message; });

    if (found == kept.end())
        return;

    // Out of the list first: deleting the window may call back here.
    auto gone = std::move (*found);
    kept.erase (found);
}

void KeptMessages::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (! wasResized)
        return;

    for (auto& k : kept)
    {
        // Where the user put it, it stays.
        if (auto* dialog = dynamic_cast<VeldmarkDialogWindow*> (k.window.get()); dialog != nullptr && dialog->getBounds() == k.placed)
        {
            dialog->showCentred (&component);
            k.placed = dialog->getBounds();
        }
    }
}

void KeptMessages::componentBeingDeleted (juce::Component& component)
{
    component.removeComponentListener (this);
    programWindow = nullptr;
}
