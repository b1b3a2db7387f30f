/*
 * Acts on the X display by running one xdotool process per action, and asks the X server directly
 * where windows are and whether they show. Each action builds an argument list and ends in
 * runTool, so true means the tool exited with 0, not that a window has already answered. The
 * direct queries each open their own display connection and close it again, and without a peer or
 * a display they answer with an empty rectangle or false.
 */
#include "support/DisplayHand.h"
#include "support/MouseDriver.h"
#include "support/RunningWindowManager.h"

#include <X11/Xlib.h>

#include <csignal>
#include <sys/wait.h>

namespace
{
    constexpr int toolTimeoutMs = 10000;

    /** Runs xdotool with the arguments; the program's messages are handled until it has ended. */
    bool runTool (const juce::StringArray& arguments)
    {
        std::vector<std::string> words;

        for (const auto& argument : arguments)
            words.push_back (argument.toStdString());

        const pid_t child = startXdotool (words);

        // Must come before the kill below: kill takes 0 or a negative id as a whole group of
        // processes, not one child.
        if (child <= 0)
            return false;

        int status = -1;
        // WNOHANG makes waitpid return 0 while the tool still runs, so each poll returns at once
        // and messages go on being handled between polls. The poll that returns the child's id has
        // also filled status and reaped it.
        const auto ended = MouseDriver::waitFor ([&] { return waitpid (child, &status, WNOHANG) == child; }, toolTimeoutMs);

        if (! ended)
        {
            kill (child, SIGKILL);
            // Reaps the killed child, which would otherwise stay as a zombie.
            waitpid (child, &status, 0);
            return false;
        }

        return WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }

    /** The words of a command, a position's two numbers after them, and more words. */
    juce::StringArray at (juce::StringArray words, juce::Point<int> position, const juce::StringArray& more = {})
    {
        words.add (juce::String (position.x));
        words.add (juce::String (position.y));
        words.addArray (more);
        return words;
    }
}

bool DisplayHand::moveTo (juce::Point<int> screen)
{
    return runTool (at ({ "mousemove" }, screen));
}

bool DisplayHand::slideTo (juce::Point<int> from, juce::Point<int> to, int steps)
{
    // Starts at 1, so the pointer is never put on from itself. Multiplying before dividing keeps
    // the whole-number steps even and ends exactly on to: 100 pixels in 8 steps gives 12, 25, 37
    // and so on to 100.
    for (int i = 1; i <= steps; ++i)
        if (! moveTo (from + (to - from) * i / steps))
            return false;

    return true;
}

bool DisplayHand::clickAt (juce::Point<int> screen)
{
    // One run carries both commands, as in "mousemove 10 20 click 1", so the click follows the
    // move with no second process between them.
    return runTool (at ({ "mousemove" }, screen, { "click", "1" }));
}

bool DisplayHand::press (const char* keys)
{
    return runTool ({ "key", keys });
}

// Empty when the search cannot start or finds nothing. Unlike runTool, the read blocks without
// handling this program's messages.
juce::StringArray DisplayHand::windowsOf (int processId, const juce::String& namePattern)
{
    juce::ChildProcess search;
    juce::StringArray ids;

    // Its output alone: what it says of the display's errors (a window that went during the
    // search) goes to the other stream, and carries numbers that would pass for ids.
    if (search.start (juce::StringArray { "xdotool", "search", "--all", "--onlyvisible", "--pid", juce::String (processId),
                                          "--name", namePattern },
                      juce::ChildProcess::wantStdOut))
        ids.addTokens (search.readAllProcessOutput(), true);

    // Only the ids: the tool also says what it did on the same output.
    for (int i = ids.size(); --i >= 0;)
        if (ids[i].isEmpty() || ! ids[i].containsOnly ("0123456789"))
            ids.remove (i);

    return ids;
}

bool DisplayHand::moveInto (const juce::String& windowId, juce::Point<int> local, bool thenClick)
{
    return runTool (at ({ "mousemove", "--window", windowId }, local,
                        thenClick ? juce::StringArray { "click", "1" } : juce::StringArray()));
}

bool DisplayHand::activate (unsigned long windowId)
{
    return runTool ({ "windowactivate", juce::String ((juce::int64) windowId) });
}

bool DisplayHand::raise (unsigned long windowId)
{
    return runTool ({ "windowraise", juce::String ((juce::int64) windowId) });
}

bool DisplayHand::minimise (unsigned long windowId)
{
    return runTool ({ "windowminimize", juce::String ((juce::int64) windowId) });
}

bool DisplayHand::moveWindow (unsigned long windowId, juce::Point<int> screen)
{
    return runTool (at ({ "windowmove", juce::String ((juce::int64) windowId) }, screen));
}

juce::Rectangle<int> DisplayHand::screenBoundsOf (const juce::Component& component)
{
    auto* peer = component.getPeer();
    auto* display = peer != nullptr ? XOpenDisplay (nullptr) : nullptr;

    if (display == nullptr)
        return {};

    int x = 0, y = 0;
    Window child = 0;
    // Translating the window's own 0, 0 to the root gives its screen corner even inside a window
    // manager's frame, where its x and y would count from the frame.
    const auto translated = XTranslateCoordinates (display, (Window) peer->getNativeHandle(), DefaultRootWindow (display),
                                                   0, 0, &x, &y, &child) != 0;
    XCloseDisplay (display);

    if (! translated)
        return {};

    // The component's place in its window is added to that corner: a window at 300, 200 with the
    // component at 10, 40 gives 310, 240.
    const auto inWindow = peer->getComponent().getLocalArea (&component, component.getLocalBounds());
    return inWindow.translated (x, y);
}

bool DisplayHand::isViewable (const juce::Component& window)
{
    auto* peer = window.getPeer();
    auto* display = peer != nullptr ? XOpenDisplay (nullptr) : nullptr;

    if (display == nullptr)
        return false;

    XWindowAttributes attributes {};
    const auto viewable = XGetWindowAttributes (display, (Window) peer->getNativeHandle(), &attributes) != 0
                          && attributes.map_state == IsViewable;
    XCloseDisplay (display);
    return viewable;
}

bool DisplayHand::isSeenOnDisplay (const juce::Component& window)
{
    auto* peer = window.getPeer();

    if (peer == nullptr || ! window.isShowing())
        return false;

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    const auto handle = (Window) peer->getNativeHandle();
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    bool seen = false;

    // The root's children come bottom first: the window itself, then what lies above it.
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
    {
        XWindowAttributes own {};
        unsigned int i = 0;

        // When the handle is not a direct child of the root, i reaches count and seen stays false.
        while (i < count && children[i] != handle)
            ++i;

        if (i < count && XGetWindowAttributes (display, handle, &own) != 0 && own.map_state == IsViewable)
        {
            // These x and y count from the parent, which is the root here, so they compare
            // directly with those of the windows above.
            const juce::Rectangle<int> area (own.x, own.y, own.width, own.height);
            seen = true;

            // Override-redirect windows, such as menus and tooltips, do not count as covering. Nor
            // do windows that only touch at an edge, since intersects needs shared area.
            for (auto above = i + 1; above < count && seen; ++above)
            {
                XWindowAttributes other {};

                if (XGetWindowAttributes (display, children[above], &other) != 0 && other.map_state == IsViewable
                     && ! other.override_redirect
                     && area.intersects (juce::Rectangle<int> (other.x, other.y, other.width, other.height)))
                    seen = false;
            }
        }

        // Xlib allocates the list of children, and the caller has to free it.
        if (children != nullptr)
            XFree (children);
    }

    XCloseDisplay (display);
    return seen;
}
