/*
 * Defines the process-wide quit flag, false until setQuitting() runs.
 */
#include "device/AppState.h"

std::atomic<bool> gQuitting { false };
