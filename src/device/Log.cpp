/*
 * Both functions end in JUCE's current logger, debugLog after measuring and then formatting its
 * text.
 */
#include "device/Log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

void debugLog (const char* format, ...)
{
    if (format == nullptr)
        return;

    va_list args;
    va_start (args, format);
    // Measuring uses up a va_list, so it runs on a copy and args stays valid for the real
    // formatting.
    va_list sizing;
    va_copy (sizing, args);
    const int length = std::vsnprintf (nullptr, 0, format, sizing);
    va_end (sizing);

    if (length < 0)
    {
        va_end (args);
        return;
    }

    // The measured length excludes the terminator: "abc" gives 3 and needs 4 bytes.
    std::vector<char> buffer ((size_t) length + 1);
    std::vsnprintf (buffer.data(), buffer.size(), format, args);
    va_end (args);

    juce::Logger::writeToLog (juce::String::fromUTF8 (buffer.data(), length));
}

void writeLogLine (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}
