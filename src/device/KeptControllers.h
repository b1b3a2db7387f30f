#pragma once

/** At the process's end: waits up to waitMs for the threads released at a stop to end, then
    frees them and the controllers kept for them. One still in use after the wait is left to
    the process's end rather than freed under its thread. */
void deleteKeptControllers (int waitMs);

/** How many shut-down controllers are kept now for threads that may still read them. */
int countKeptControllers();

/** The process's end: the controller shut down, then everything of it that still runs (threads
    released at a stop, its own workers past their wait) waited for up to waitMs, and the
    controllers kept for them freed. What still runs after the wait is left to the process's end. */
void deleteMainTraitementAtExit (int waitMs);
