/*
 * Asks the X server whether a window manager has announced itself, and plays keys, text and clicks
 * by running xdotool as a child process. The three input calls go through runXdotool, which starts
 * the child with startXdotool and blocks until it exits. A caller that uses startXdotool directly
 * gets the process id without waiting and has to reap the child itself.
 */
#include "support/RunningWindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

bool windowManagerRuns()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    // A manager announces itself on the root window once it manages the display.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // True means look up only: the atom is None when nobody has interned it, and the property is
    // then not requested.
    const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);
    const auto found = check != None
                       && XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW,
                                              &type, &format, &count, &after, &data) == Success
                       && type == XA_WINDOW && count == 1;

    // Xlib can return a buffer even when the type or count is not the expected one, so it is freed
    // whatever was found.
    if (data != nullptr)
        XFree (data);

    XCloseDisplay (display);
    return found;
}

int startXdotool (const std::vector<std::string>& arguments)
{
    std::vector<std::string> words { "xdotool" };
    words.insert (words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;

    for (auto& word : words)
        argv.push_back (word.data());

    // The pointers refer to the strings inside words, which must stay unchanged until the spawn;
    // the null ends the list.
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const auto spawned = posix_spawnp (&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy (&actions);
    return spawned ? (int) child : -1;
}

namespace
{
    /** Runs xdotool with these arguments; true when it did what it was asked. */
    bool runXdotool (const std::vector<std::string>& arguments)
    {
        const auto child = startXdotool (arguments);
        int status = 0;
        // The test for a positive id comes first because waitpid would take -1 as any child.
        return child > 0 && waitpid (child, &status, 0) == child && WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }
}

bool pressKeysOnDisplay (const char* keys)
{
    return runXdotool ({ "key", "--clearmodifiers", keys });
}

bool typeOnDisplay (const char* text)
{
    return runXdotool ({ "type", "--clearmodifiers", text });
}

bool clickOnDisplay (int x, int y)
{
    return runXdotool ({ "mousemove", std::to_string (x), std::to_string (y), "click", "1" });
}
