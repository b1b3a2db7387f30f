#pragma once

#include <vector>

/** What the display itself says of its windows, asked on a connection of the test's own: where
    its keyboard is, which window a window manager would mark for the user, which is on top. */
namespace DisplayQueries
{
    /** The window that holds the display's keyboard (0 for none). */
    unsigned long focusedWindow();

    /** The window asks for the user's attention: the urgency of its WM_HINTS. */
    bool hasUrgencyHint (unsigned long window);

    /** Of these windows, the one the display shows highest (its frame, where a window manager put
        one around it), among those mapped; 0 when none is. */
    unsigned long topMostOf (const std::vector<unsigned long>& windows);
}
