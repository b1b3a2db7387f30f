#pragma once

/** Asks a window of any process on the display to close, as a window manager's close button
    does: its WM_DELETE_WINDOW message. False when the display cannot be opened. */
bool askWindowToClose (unsigned long windowId);

/** Makes the names a window manager speaks with known to the display, as a running window
    manager does: a program asks whether they exist when it opens a window, and without them
    its windows take no close request at all. Call before the program starts. */
bool defineWindowManagerAtoms();
