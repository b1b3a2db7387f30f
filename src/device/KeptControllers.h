#pragma once

/** At the process's end: waits up to waitMs for the threads released at a stop to end, then
    frees them and the controllers kept for them. One still in use after the wait is left to
    the process's end rather than freed under its thread. */
void deleteKeptControllers (int waitMs);
