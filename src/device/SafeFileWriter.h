#pragma once

#include <juce_core/juce_core.h>

/** Writes a file through a temporary file beside it that is renamed over the
    target, so a failed write never loses the old file. */
namespace SafeFileWriter
{
    bool write (const juce::File& target, const void* data, size_t size);
    bool write (const juce::File& target, const juce::String& text);

    /** As write, with a file that only its owner can read or write (mode 0600) from the
        moment the temporary file is created. */
    bool writeOwnerOnly (const juce::File& target, const juce::String& text);
}
