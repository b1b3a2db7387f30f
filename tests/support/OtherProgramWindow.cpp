/*
 * Acts as a separate X client: the constructor opens its own connection and maps a plain window,
 * and the destructor takes both down. Key presses queue on that connection until typed() drains
 * them into the text it accumulates, so each call returns everything typed so far. If the display
 * cannot be opened, the window id stays 0.
 */
#include "support/OtherProgramWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

OtherProgramWindow::OtherProgramWindow (juce::Rectangle<int> areaToUse)
    : display (XOpenDisplay (nullptr)), area (areaToUse)
{
    if (display == nullptr)
        return;

    window = XCreateSimpleWindow (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                  (unsigned) area.getWidth(), (unsigned) area.getHeight(), 0, 0, 0xffffff);
    XStoreName (display, window, "terminal");
    // Without this mask the server would not report key presses to this client, and typed() would
    // find none.
    XSelectInput (display, window, KeyPressMask);

    // Placed where it asks, as a terminal the user has put there: a window manager otherwise
    // chooses a place of its own.
    if (auto* hints = XAllocSizeHints())
    {
        hints->flags = USPosition | USSize;
        hints->x = area.getX();
        hints->y = area.getY();
        hints->width = area.getWidth();
        hints->height = area.getHeight();
        XSetWMNormalHints (display, window, hints);
        XFree (hints);
    }

    XMapWindow (display, window);
    // Xlib buffers requests; this sends them without waiting, so the window may not be viewable
    // yet on return.
    XFlush (display);
}

OtherProgramWindow::~OtherProgramWindow()
{
    if (display == nullptr)
        return;

    if (window != 0)
        XDestroyWindow (display, window);

    XCloseDisplay (display);
}

bool OtherProgramWindow::isViewable() const
{
    XWindowAttributes attributes {};
    return window != 0 && XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

bool OtherProgramWindow::hasKeys() const
{
    Window focused = 0;
    int revert = 0;
    XGetInputFocus (display, &focused, &revert);
    return window != 0 && focused == window;
}

juce::String OtherProgramWindow::typed()
{
    // Checking for pending events first keeps XNextEvent from blocking when nothing was typed.
    while (window != 0 && XPending (display) > 0)
    {
        XEvent event {};
        XNextEvent (display, &event);

        if (event.type != KeyPress)
            continue;

        char buffer[16] {};
        KeySym symbol = 0;
        const auto length = XLookupString (&event.xkey, buffer, (int) sizeof (buffer) - 1, &symbol, nullptr);

        // A key that yields no characters, such as Shift alone, has length 0 and adds nothing.
        for (int i = 0; i < length; ++i)
            text << (buffer[i] == '\r' ? '\n' : buffer[i]);
    }

    return text;
}
