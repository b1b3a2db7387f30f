/*
 * Holds the shell's shared view index, manager requests and overlay pointer, with helpers that
 * show or hide the overlay and find the main component.
 */
#include "app/ShellState.h"

#include "app/MainComponent.h"

namespace ShellState
{
    int currentViewIndex = 0;
    bool memoryManagerRequested = false;
    bool presetManagerRequested = false;
    bool setupManagerRequested = false;
    juce::Component::SafePointer<juce::Component> overlay;

    void requestManager (int which)
    {
        // Each flag is assigned, so a new request withdraws the former one: 1 leaves only the
        // preset flag set.
        memoryManagerRequested = which == 0;
        presetManagerRequested = which == 1;
        setupManagerRequested = which == 2;
    }
}

void showOverlay()
{
    if (auto* component = ShellState::overlay.getComponent())
    {
        component->setVisible (true);
        component->toFront (false);
    }
}

void hideOverlay()
{
    if (auto* component = ShellState::overlay.getComponent())
        component->setVisible (false);
}

MainComponent* findMainComponent (juce::Component* component)
{
    if (component == nullptr)
        return nullptr;

    // The component itself counts; findParentComponentOfClass starts at its parent.
    if (auto* main = dynamic_cast<MainComponent*> (component))
        return main;

    return component->findParentComponentOfClass<MainComponent>();
}
