#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Whose the display's keyboard is, as far as the program's own windows are concerned.

    A window the program opens takes the keys only where they are the program's already: on
    one of its windows (or on the frame a window manager put around one), on no window at all,
    or just left by a window of the program that the user answered a moment ago. Where another
    program has them, the program's window shows without them and asks for the user's
    attention, as desktop programs do: the window manager marks it, and the user comes to it. */
namespace ProgramKeys
{
    /** True when a window the program opens now may take the keys. */
    bool mayTake();

    /** True when the display's keyboard is on a window of the program (or the frame a window
        manager put around one), or on no window at all. */
    bool areTheProgramsOrNobodys();

    /** Called as a window of the program that holds the keys closes: the window the answer
        opens may take them for a moment after, wherever the window manager put them meanwhile. */
    void windowClosedWithKeys();

    /** The window shows next without the keys (not given them by the window manager as it maps
        it) and asks for the user's attention; or, with false, neither. */
    void setShownAside (juce::ComponentPeer& peer, bool aside);

    /** Asks for the window to be put above the others, without asking for the keys. */
    void raise (juce::ComponentPeer& peer);

    /** The window manager has mapped the window: it is on the screen. */
    bool isMapped (juce::ComponentPeer& peer);
}
