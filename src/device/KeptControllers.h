#pragma once

/** At the process's end: waits up to waitMs for the threads released at a stop to end, then
    frees them and the controllers kept for them. One still in use after the wait is left to
    the process's end rather than freed under its thread. */
void deleteKeptControllers (int waitMs);

/** How many shut-down controllers are kept now for threads that may still read them. */
int countKeptControllers();

/** The process's end: the controller shut down, then everything of it that still runs (threads
    released at a stop, its own workers past their wait) waited for up to waitMs, and the
    controllers kept for them freed. True when nothing runs any more; false when something still
    does after the wait, which the log's last line then says: the process must end without
    running its static destructors, which would free what that thread still uses. */
bool deleteMainTraitementAtExit (int waitMs);
