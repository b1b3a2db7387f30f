// The library declares its window system and the display's types only when asked to, and
// only when asked before anything else includes it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/ProgramKeys.h"
#include "ui/DisplayEventPump.h"

#include <cstring>

namespace
{
    // Window managers nest their frames a few levels deep at most.
    constexpr int deepestFrame = 16;

    ::Display* getDisplay()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    }

    /** True when ancestor is window itself or one of the windows it lies in. */
    bool isWithin (::Display* display, ::Window window, ::Window ancestor)
    {
        auto& x11 = *juce::X11Symbols::getInstance();

        for (int depth = 0; window != 0 && depth < deepestFrame; ++depth)
        {
            if (window == ancestor)
                return true;

            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;

            if (x11.xQueryTree (display, window, &root, &parent, &children, &count) == 0)
                return false;

            if (children != nullptr)
                x11.xFree (children);

            window = parent;
        }

        return false;
    }

    /** The window a window manager keeps for itself, named on the root window: it holds the
        keys while no window has them (openbox's at its start, and once the window that had
        them has gone with none to take them). */
    bool isWindowManagersOwn (::Display* display, ::Window window)
    {
        const auto check = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "_NET_SUPPORTING_WM_CHECK");

        if (check == None)
            return false;

        const auto root = juce::X11Symbols::getInstance()->xDefaultRootWindow (display);
        juce::XWindowSystemUtilities::GetXProperty property (display, root, check, 0, 1, false, XA_WINDOW);

        if (! property.success || property.actualType != XA_WINDOW || property.numItems < 1 || property.data == nullptr)
            return false;

        ::Window own = 0;
        std::memcpy (&own, property.data, sizeof (own));
        return own == window;
    }
}

namespace
{
    bool keysAreTheProgramsOrNobodys()
    {
        auto* display = getDisplay();

        if (display == nullptr)
            return true;

        auto& x11 = *juce::X11Symbols::getInstance();
        juce::XWindowSystemUtilities::ScopedXLock lock;
        ::Window focus = 0;
        int revert = 0;
        x11.xGetInputFocus (display, &focus, &revert);

        if (focus == None || focus == PointerRoot || focus == x11.xDefaultRootWindow (display))
            return true;

        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        {
            const auto window = (::Window) (juce::pointer_sized_uint) juce::ComponentPeer::getPeer (i)->getNativeHandle();

            if (isWithin (display, focus, window) || isWithin (display, window, focus))
                return true;
        }

        return isWindowManagersOwn (display, focus);
    }

    bool mappedOnDisplay (juce::ComponentPeer& peer)
    {
        auto* display = getDisplay();

        if (display == nullptr)
            return false;

        XWindowAttributes attributes {};
        juce::XWindowSystemUtilities::ScopedXLock lock;
        return juce::X11Symbols::getInstance()->xGetWindowAttributes (display, (::Window) (juce::pointer_sized_uint) peer.getNativeHandle(), &attributes)
            && attributes.map_state == IsViewable;
    }
}

namespace ProgramKeys
{
    // Each question waits for the display's reply, reading into the display library's queue
    // what came before it: handed on at once.
    bool areTheProgramsOrNobodys()
    {
        const auto theirs = keysAreTheProgramsOrNobodys();
        DisplayEventPump::handOnWhatWaits();
        return theirs;
    }

    bool isMapped (juce::ComponentPeer& peer)
    {
        const auto mapped = mappedOnDisplay (peer);
        DisplayEventPump::handOnWhatWaits();
        return mapped;
    }
}

namespace
{
    void setUrgency (::Display* display, ::Window window, bool urgent)
    {
        auto& x11 = *juce::X11Symbols::getInstance();
        auto* hints = x11.xGetWMHints (display, window);
        const bool kept = hints != nullptr;

        if (! kept)
            hints = x11.xAllocWMHints();

        if (hints == nullptr)
            return;

        if (urgent)
            hints->flags |= XUrgencyHint;
        else
            hints->flags &= ~XUrgencyHint;

        x11.xSetWMHints (display, window, hints);
        x11.xFree (hints);
    }
}

namespace ProgramKeys
{
    bool mayTake()
    {
        return areTheProgramsOrNobodys();
    }

    void setShownAside (juce::ComponentPeer& peer, bool aside)
    {
        auto* display = getDisplay();

        if (display == nullptr)
            return;

        auto& x11 = *juce::X11Symbols::getInstance();
        const auto window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
        juce::XWindowSystemUtilities::ScopedXLock lock;

        // A user time of 0 asks the window manager not to give the window the keys as it maps it.
        const auto userTime = juce::XWindowSystemUtilities::Atoms::getCreating (display, "_NET_WM_USER_TIME");

        if (aside)
        {
            const long never = 0;
            x11.xChangeProperty (display, window, userTime, XA_CARDINAL, 32, PropModeReplace,
                                 reinterpret_cast<const unsigned char*> (&never), 1);
        }
        else
        {
            x11.xDeleteProperty (display, window, userTime);
        }

        setUrgency (display, window, aside);
        x11.xFlush (display);
        DisplayEventPump::handOnWhatWaits();
    }

    void raise (juce::ComponentPeer& peer)
    {
        if (auto* display = getDisplay())
        {
            auto& x11 = *juce::X11Symbols::getInstance();
            juce::XWindowSystemUtilities::ScopedXLock lock;
            // Mapped already, it is only raised.
            x11.xMapRaised (display, (::Window) (juce::pointer_sized_uint) peer.getNativeHandle());
            x11.xFlush (display);
        }
    }
}

namespace
{
    // The library's own calls, which the program's guards stand in front of.
    decltype (juce::X11Symbols::xSetInputFocus) librarySetInputFocus = nullptr;
    decltype (juce::X11Symbols::xSendEvent) librarySendEvent = nullptr;
    decltype (juce::X11Symbols::xNextEvent) libraryNextEvent = nullptr;
    decltype (juce::X11Symbols::xRestackWindows) libraryRestackWindows = nullptr;

    // The event the library is handling bids the program take the keys. Events are read one at a
    // time and handled before the next is read; a bid lasts no longer than the turn of the
    // message loop that read it.
    bool bidden = false;
    // The display's time of the bidding event. A request made on a bid carries it, so that the
    // display itself refuses it once the keys have moved since (to another program the user
    // clicked into while the program was still to hear of the press): it takes the keys only
    // for a request no older than their last move.
    ::Time bidTime = CurrentTime;
    // Told, from the message loop, of keys coming into a window of the program.
    void (*keysArrived)() = nullptr;

    bool bidsForTheKeys (const XEvent& event)
    {
        // The user's press of a button in one of the program's windows (the display sends the
        // program no other; a wheel's turn is no press), or the window manager's word that the
        // window is to take the keys.
        if (event.type == ButtonPress)
            return event.xbutton.button >= Button1 && event.xbutton.button <= Button3;

        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

        if (event.type != ClientMessage || event.xclient.format != 32 || windowSystem == nullptr)
            return false;

        const auto& atoms = windowSystem->getAtoms();
        const auto takeFocus = atoms.protocolList[juce::XWindowSystemUtilities::Atoms::TAKE_FOCUS];
        return event.xclient.message_type == atoms.protocols && takeFocus != None && (Atom) event.xclient.data.l[0] == takeFocus;
    }

    /** The display's time of a bidding event: the press's, or the one the window manager's word
        carries. */
    ::Time timeOf (const XEvent& event)
    {
        return event.type == ButtonPress ? event.xbutton.time : (::Time) event.xclient.data.l[1];
    }

    bool mayAskForTheKeys()
    {
        if (bidden)
            return true;

        const auto theirs = keysAreTheProgramsOrNobodys();
        DisplayEventPump::handOnWhatWaits();
        return theirs;
    }

    int nextEventNotingBids (::Display* display, XEvent* event)
    {
        const auto result = libraryNextEvent (display, event);
        bidden = event != nullptr && bidsForTheKeys (*event);
        bidTime = bidden ? timeOf (*event) : CurrentTime;

        if (bidden)
            juce::MessageManager::callAsync ([]
            {
                bidden = false;
                bidTime = CurrentTime;
            });

        // Heard after the library has handled the event: it asks the display where the keys are
        // then, not where they were as the event was sent.
        if (event != nullptr && event->type == FocusIn && keysArrived != nullptr)
            juce::MessageManager::callAsync ([] { if (keysArrived != nullptr) keysArrived(); });

        return result;
    }

    void setInputFocusWhereAllowed (::Display* display, ::Window window, int revertTo, ::Time time)
    {
        // Another program has the keys and nothing bids the program take them: the request would
        // take them from under the user's hands.
        if (! mayAskForTheKeys())
            return;

        // The library leaves the time to the display's own (CurrentTime), which grants the
        // request however late it comes.
        if (bidden && time == CurrentTime)
            time = bidTime;

        librarySetInputFocus (display, window, revertTo, time);
    }

    Status sendEventWhereAllowed (::Display* display, ::Window destination, Bool propagate, long mask, XEvent* event)
    {
        // Asking the window manager to activate a window of the program is asking it for the keys.
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        const auto activation = event != nullptr && event->type == ClientMessage && windowSystem != nullptr
                             && event->xclient.message_type == windowSystem->getAtoms().activeWin;

        if (! activation)
            return librarySendEvent (display, destination, propagate, mask, event);

        if (! mayAskForTheKeys())
            return True;

        if (! bidden)
            return librarySendEvent (display, destination, propagate, mask, event);

        // On a bid: an application's request (source 1) at the time of the user's action that
        // made it, which the window manager may weigh against what the user did since, in place
        // of a pager's (2), which it obeys whatever the time.
        auto activate = *event;
        activate.xclient.data.l[0] = 1;

        if (activate.xclient.data.l[1] == CurrentTime)
            activate.xclient.data.l[1] = (long) bidTime;

        return librarySendEvent (display, destination, propagate, mask, &activate);
    }

    void restackAsMeant (::Display* display, ::Window windows[], int count)
    {
        // The library restacks only to put one window just behind another (a modal window's
        // others behind it as it comes forward), and names them front one last, where the
        // display takes the first named as the one to keep in front: the window the keys answer
        // would go under the one it blocks.
        if (count == 2)
        {
            ::Window inDisplayOrder[] = { windows[1], windows[0] };
            libraryRestackWindows (display, inDisplayOrder, 2);
            return;
        }

        libraryRestackWindows (display, windows, count);
    }
}

namespace ProgramKeys
{
    void guardRequests()
    {
        // The library loads its calls as it opens the display, over whatever stood there before.
        if (getDisplay() == nullptr)
            return;

        auto& x11 = *juce::X11Symbols::getInstance();

        if (x11.xSetInputFocus == &setInputFocusWhereAllowed)
            return;

        librarySetInputFocus = x11.xSetInputFocus;
        librarySendEvent = x11.xSendEvent;
        libraryNextEvent = x11.xNextEvent;
        libraryRestackWindows = x11.xRestackWindows;
        x11.xSetInputFocus = &setInputFocusWhereAllowed;
        x11.xSendEvent = &sendEventWhereAllowed;
        x11.xNextEvent = &nextEventNotingBids;
        x11.xRestackWindows = &restackAsMeant;
    }

    void setKeysArrivedHandler (void (*handler)())
    {
        keysArrived = handler;
    }
}
