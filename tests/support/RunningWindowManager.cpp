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
    const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);
    const auto found = check != None
                       && XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW,
                                              &type, &format, &count, &after, &data) == Success
                       && type == XA_WINDOW && count == 1;

    if (data != nullptr)
        XFree (data);

    XCloseDisplay (display);
    return found;
}

namespace
{
    /** Runs xdotool with these arguments, its output dropped; true when it did what it was asked. */
    bool runXdotool (std::initializer_list<const char*> arguments)
    {
        std::vector<const char*> argv { "xdotool" };
        argv.insert (argv.end(), arguments.begin(), arguments.end());
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t child = -1;
        const auto spawned = posix_spawnp (&child, argv[0], &actions, nullptr, const_cast<char* const*> (argv.data()), environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
        int status = 0;
        return spawned && waitpid (child, &status, 0) == child && WIFEXITED (status) && WEXITSTATUS (status) == 0;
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
    const auto column = std::to_string (x), row = std::to_string (y);
    return runXdotool ({ "mousemove", column.c_str(), row.c_str(), "click", "1" });
}
