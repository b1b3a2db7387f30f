#pragma once

#include <juce_core/juce_core.h>

/** One file offered or fetched by the update thread. */
struct DownloadItem
{
    /** What the item is. */
    enum Kind
    {
        program = 0,
        cabinet = 1,
        firmware = 2
    };

    /** Where the item stands; the thread writes 1, 3 and 4, the shell's windows 5. */
    enum State
    {
        unknown = 0,
        newerAvailable = 1,
        verified = 3,
        failed = 4,
        declined = 5
    };

    int kind = program;
    juce::String address;
    juce::File destination;
    juce::String name;
    juce::String version;
    juce::String description;
    juce::int64 expectedSize = 0;
    juce::String checksum1, checksum2;
    int state = unknown;
};
