#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** One microphone of a cabinet as the editor shows it. */
struct MicrophoneEntry
{
    juce::String name;
    juce::String shownName;
    int kind = 0;       // 0 condenser, 1 dynamic, 2 ribbon, 3 other
    int number = 0;     // the cabinet header's number of this microphone
};

/** The microphones of the cabinets in play: entries 0-7 instance A, 8-15 instance B,
    16-23 the store preview cabinet. */
struct MicrophoneTable
{
    static constexpr int microphonesPerBlock = 8;
    static constexpr int numBlocks = 3;
    static constexpr int previewBlock = 2;

    /** An entry of a block; out-of-range indices are clamped into the table. */
    MicrophoneEntry& at (int block, int microphone) noexcept
    {
        return entries[(size_t) (juce::jlimit (0, numBlocks - 1, block) * microphonesPerBlock
                                 + juce::jlimit (0, microphonesPerBlock - 1, microphone))];
    }

    std::array<MicrophoneEntry, microphonesPerBlock * numBlocks> entries;
};
