#include "support/RunningWindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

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

bool pressKeysOnDisplay (const char* keys)
{
    const char* const argv[] = { "xdotool", "key", "--clearmodifiers", keys, nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const auto spawned = posix_spawnp (&child, argv[0], &actions, nullptr, const_cast<char* const*> (argv), environ) == 0;
    posix_spawn_file_actions_destroy (&actions);
    int status = 0;
    return spawned && waitpid (child, &status, 0) == child && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
