#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;

/** The application shell's process-wide state. Message thread only: the
    screens read and write it from their handlers and timers. */
namespace ShellState
{
    /** Index of the view in place (0-7). */
    extern int currentViewIndex;

    /** The user wants the memory manager (view 2), the preset manager (view 3)
        or the setup screen (view 4); the managers clear their flag when they close. */
    extern bool memoryManagerRequested;
    extern bool presetManagerRequested;
    extern bool setupManagerRequested;

    /** The transparent wait overlay above the current view; only the newest counts. */
    extern juce::Component::SafePointer<juce::Component> overlay;

    /** Sets exactly one of the three request flags (0 memory, 1 preset, 2 setup), or none for -1. */
    void requestManager (int which);
}

/** Makes the wait overlay visible (it then takes every mouse event over the
    main component); nothing when there is no overlay. */
void showOverlay();
void hideOverlay();

/** The nearest parent of the component that is the main component, or null. */
MainComponent* findMainComponent (juce::Component* component);
