#pragma once

#include <juce_core/juce_core.h>

#include "device/RecordArrays.h"

/** One step a manager screen queues for the unit. Copied by value; a default record
    has empty files and texts and zero numbers. */
struct TransferOperation
{
    /** Memory manager kinds; the preset manager also uses 4 (copy) and reads 2 as a backup
        and 3 as a write from a preset file. */
    static constexpr int kindErase = 0;
    static constexpr int kindMove = 1;
    static constexpr int kindWrite = 2;
    static constexpr int kindReplace = 3;
    static constexpr int kindCopy = 4;

    static constexpr int statusQueued = 1;
    static constexpr int statusEraseSent = 2;
    static constexpr int statusMoveSent = 3;
    static constexpr int statusWriteSent = 4;
    static constexpr int statusDone = 5;

    int kind = 0;
    int slot = 0;
    int sourceSlot = 0;
    juce::File file;
    /** Measured duration in ms, 0 until measured. */
    int duration = 0;
    int status = 0;
    /** The name the slot will bear on the unit; empty means the file name without extension. */
    juce::String deviceName;
    juce::File secondFile;
    int reserved = 0;
};

/** A manager's queue. Reads past either end give default records, set() past the end
    appends and a negative index is ignored, as callers expect. */
using TransferQueue = RecordArray<TransferOperation>;
