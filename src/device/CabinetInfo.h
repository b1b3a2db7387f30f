#pragma once

#include "device/SlotRecords.h"

#include <juce_core/juce_core.h>

#include <cstdint>

/** One entry of the cabinet browser lists. Copies are deep; the picture is kept as its
    encoded bytes. A default entry is in the reset state: every number -1, both flags 0. */
struct CabinetInfo
{
    static constexpr int sourceUnit = 0;
    static constexpr int sourceComputer = 1;
    static constexpr int sourceOnline = 2;

    /** Back to the reset state: every number -1, both flags 0, texts and lists empty. */
    void reset() { *this = CabinetInfo(); }

    /** The entry of a cabinet on the unit, from its slot record. */
    static CabinetInfo fromCabinetSlot (const CabinetSlotRecord& record);

    juce::String name;
    /** 1 for a cabinet, 0 for a user impulse. */
    uint8_t flag = 0;
    /** Cabinet size code 0..22; after the list build, the category index. */
    int sizeCode = -1;
    juce::String sizeName;
    /** 0 guitar, 1 bass, 2 user impulse. */
    int type = -1;
    int bank = -1;
    /** 0 on the unit, 1 a file on the computer, 2 online only. */
    int source = -1;
    int unitIndex = -1;
    int computerIndex = -1;
    int storeValue = -1;
    juce::File file;
    /** 1 when the entry is one of the user's favourites. */
    uint8_t flag2 = 0;
    juce::String text;
    juce::MemoryBlock picture;
    int position = -1;
    juce::String text2;
    /** Microphone names; category names of the catalogue. */
    juce::StringArray list1, list2;
};
