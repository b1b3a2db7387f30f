/*
 * Asks the X server about keyboard focus, urgency and stacking over one shared Xlib connection,
 * opened at the first question. Each public function fetches that connection and answers 0 or
 * false when it could not be opened. The stacking question first climbs from a viewable window to
 * its root-level ancestor, because the list it searches holds only the root's children.
 */
#include "support/DisplayQueries.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace
{
    Display* queries()
    {
        // One connection for the test process's questions, kept to its end.
        static Display* const display = XOpenDisplay (nullptr);
        return display;
    }

    /** The window's ancestor that is a child of the root: itself, or the frame around it. */
    Window topLevelOf (Display* display, Window window)
    {
        // Climbs one parent per round: for window 30 in frame 20 under the root, the first round
        // moves to 20, the second finds the root as parent and returns 20.
        for (;;)
        {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;

            if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
                return 0;

            if (children != nullptr)
                XFree (children);

            if (parent == root || parent == 0)
                return window;

            window = parent;
        }
    }

    bool isViewable (Display* display, Window window)
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }
}

namespace DisplayQueries
{
    unsigned long focusedWindow()
    {
        auto* display = queries();

        if (display == nullptr)
            return 0;

        Window focused = 0;
        int revert = 0;
        XGetInputFocus (display, &focused, &revert);
        return focused;
    }

    bool hasUrgencyHint (unsigned long window)
    {
        auto* display = queries();

        if (display == nullptr)
            return false;

        auto* hints = XGetWMHints (display, (Window) window);

        // A window without the WM_HINTS property gives null here, which counts as not urgent.
        if (hints == nullptr)
            return false;

        const bool urgent = (hints->flags & XUrgencyHint) != 0;
        XFree (hints);
        return urgent;
    }

    unsigned long topMostOf (const std::vector<unsigned long>& windows)
    {
        auto* display = queries();

        if (display == nullptr)
            return 0;

        Window root = 0, parent = 0, *stack = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &stack, &count) == 0)
            return 0;

        // The root's children come bottom first.
        unsigned long top = 0;
        // Below every real index, so that a window at the very bottom (index 0) can still win.
        int topIndex = -1;

        for (auto window : windows)
        {
            if (window == 0 || ! isViewable (display, (Window) window))
                continue;

            const auto frame = topLevelOf (display, (Window) window);
            // A frame missing from the stack yields count, which the test below rejects; of frames
            // at 2 and 5, the one at 5 wins.
            const auto index = (int) (std::find (stack, stack + count, frame) - stack);

            if (index < (int) count && index > topIndex)
            {
                topIndex = index;
                top = window;
            }
        }

        if (stack != nullptr)
            XFree (stack);

        return top;
    }
}
