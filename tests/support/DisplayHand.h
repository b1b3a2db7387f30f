#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A hand on the display's own pointer. Its moves and clicks go through the X server (xdotool),
    so the window manager sees them as a user's and answers them on its own time, and the
    program hears them as it hears a user's: while the hand moves, the program's message loop
    runs. Where MouseDriver hands events to a window's peer, this one leaves every step between
    the hand and the window to the display. */
namespace DisplayHand
{
    /** Moves the pointer to a screen position. */
    bool moveTo (juce::Point<int> screen);
    /** Moves the pointer there in steps, as a hand slides. */
    bool slideTo (juce::Point<int> from, juce::Point<int> to, int steps = 8);
    /** Moves the pointer to a screen position and clicks the left button there. */
    bool clickAt (juce::Point<int> screen);
    /** Keys pressed on the display (xdotool's names: "Escape"). */
    bool press (const char* keys);

    /** The ids of the visible windows of another process whose name matches the pattern. */
    juce::StringArray windowsOf (int processId, const juce::String& namePattern);
    /** Moves the pointer to a position inside a window given by its id, and clicks there when told. */
    bool moveInto (const juce::String& windowId, juce::Point<int> local, bool thenClick);

    /** Asks the window manager to give a window (of another program, say) the keyboard, as a
        click on it would. */
    bool activate (unsigned long windowId);

    /** Asks the window manager to put a window above the others, without the keyboard. */
    bool raise (unsigned long windowId);
    /** Asks the window manager to minimise a window, as its frame's button does. */
    bool minimise (unsigned long windowId);
    /** Asks the window manager to move a window there on the screen, as a drag of its title bar does. */
    bool moveWindow (unsigned long windowId, juce::Point<int> screen);

    /** Where a component is on the screen as the display has its window: right after the window
        maps, the window manager may have put it elsewhere than the program has heard yet. */
    juce::Rectangle<int> screenBoundsOf (const juce::Component& component);

    /** True when the component's own window is mapped on the display, and so are the windows
        around it (the window manager's frame): it can take the pointer. */
    bool isViewable (const juce::Component& window);

    /** True when the component's own window is mapped and viewable on the display, and no window
        that the window manager frames lies above it over any of its area: the user sees it. */
    bool isSeenOnDisplay (const juce::Component& window);
}
