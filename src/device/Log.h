#pragma once

#include <juce_core/juce_core.h>

/** Writes one printf-style line to the log; the whole text, however long. */
void debugLog (const char* format, ...)
#if defined(__GNUC__)
    __attribute__ ((format (printf, 1, 2)))
#endif
    ;

/** Writes one line to the log as it stands. */
void writeLogLine (const juce::String& text);
