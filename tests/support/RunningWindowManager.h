#pragma once

#include <string>
#include <vector>

/** Whether a window manager manages the test's display, as the users have one: it frames,
    places and focuses the windows, and its Alt+F4 and close button send the display's close
    request. The program asks the display at its start which of the manager's words exist, so
    the manager runs before it: scripts/with-display.sh starts openbox for the tests whose suite
    ends in "UnderWindowManager" (or any command, given CORVANE_WINDOW_MANAGER=openbox). */
bool windowManagerRuns();

/** Keys pressed on the display itself (xdotool's names, "alt+F4"), where a window manager
    hears them before the window that has the focus. */
bool pressKeysOnDisplay (const char* keys);

/** Text typed on the display, into whichever window holds its keyboard. */
bool typeOnDisplay (const char* text);

/** A click of the pointer's first button at that place of the screen, as the user's hand makes it. */
bool clickOnDisplay (int x, int y);

/** Starts xdotool with these arguments, its output dropped; the child's process id, or -1. */
int startXdotool (const std::vector<std::string>& arguments);
