#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Whose the display's keyboard is, as far as the program's own windows are concerned.

    A window the program opens takes the keys only where they are the program's already: on
    one of its windows (or on the frame a window manager put around one), or on no window at
    all. A window of the program that closes with the keys hands them to the program's window
    then on top (WindowFront), so the next window of an answer finds them the program's still,
    unless the user has gone to another program meanwhile. Where another program has them, the
    program's window shows without them and asks for the user's attention, as desktop programs
    do: the window manager marks it, and the user comes to it. */
namespace ProgramKeys
{
    /** True when a window the program opens now may take the keys. */
    bool mayTake();

    /** True when the display's keyboard is on a window of the program (or the frame a window
        manager put around one), or on no window at all (the window manager's own window among
        them, which it gives the keys to when no window has them). */
    bool areTheProgramsOrNobodys();

    /** The window shows next without the keys (not given them by the window manager as it maps
        it) and asks for the user's attention; or, with false, neither. */
    void setShownAside (juce::ComponentPeer& peer, bool aside);

    /** Asks for the window to be put above the others, without asking for the keys. */
    void raise (juce::ComponentPeer& peer);

    /** The window manager has mapped the window: it is on the screen. */
    bool isMapped (juce::ComponentPeer& peer);

    /** From now on every request of the program for the display's keyboard, the library's own
        among them (a modal loop's end putting back the focus it began with, the next modal
        window brought forward with the keys as one ends, a window brought to the front with
        them), reaches the display only while the keys are the program's or nobody's, or while
        the library answers the user's press in one of the program's windows or the window
        manager's word to take them; such a request carries the time of that press or word, so
        that the display refuses it where the keys have moved since. The library's restacking
        of one window behind another (the other modal windows behind the one on top) is made in
        the display's order, which the library has the other way round. Does nothing until the
        library has opened the display, and nothing more when called again. */
    void guardRequests();

    /** Called on the message loop each time the display says the keys came into one of the
        program's windows, whatever the library made of it: the library takes no note of keys
        that arrive in a window it still holds for focused, as it does when the window manager
        bounces them between two windows faster than the program hears of it. Set once the
        requests are guarded. */
    void setKeysArrivedHandler (void (*handler)());
}
