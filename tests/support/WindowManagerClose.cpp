#include "support/WindowManagerClose.h"

#include <X11/Xlib.h>

bool askWindowToClose (unsigned long windowId)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (Window) windowId;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;

    XSendEvent (display, (Window) windowId, False, NoEventMask, &event);
    XFlush (display);
    XCloseDisplay (display);
    return true;
}

bool defineWindowManagerAtoms()
{
    // Atoms last until the display server resets, which it does when its last client leaves:
    // this connection stays open for the rest of the test process, so that it never does.
    static Display* const display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    return XInternAtom (display, "WM_PROTOCOLS", False) != None
        && XInternAtom (display, "WM_DELETE_WINDOW", False) != None
        && XInternAtom (display, "WM_TAKE_FOCUS", False) != None;
}
