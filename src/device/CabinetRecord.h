#pragma once

#include <juce_core/juce_core.h>

#include "device/RecordArrays.h"

#include <array>
#include <cstdint>

/** A cabinet name with the date of its record. */
struct DatedName
{
    juce::String name;
    juce::Time date;
};

/** One cabinet of the computer's or the store's catalogue. Copies are deep. Pictures
    are kept as their encoded bytes: the core has no graphics, the screens decode them. */
struct CabinetRecord
{
    static constexpr int headerSize = 216;
    static constexpr int geometrySize = 7;

    /** Back to the empty state: empty texts, lists, blocks and pictures, size 0,
        instrument -1, a zeroed header. */
    void clear() { *this = CabinetRecord(); }

    /** Reads the package of the cabinet named by the file's name (without extension) and
        its picture files into the record of that name in the list (a copy of it, or a fresh
        record), then replaces or appends it; the dated name of that cabinet takes its date.
        Nothing changes when the package cannot be read. */
    static void readInfoFile (const juce::File& file, juce::Array<CabinetRecord>& records,
                              juce::Array<DatedName>& datedNames);

    juce::String name;
    int size = 0;
    uint8_t open = 0;
    int instrument = -1;
    uint8_t storeFlag = 0;
    juce::File file;
    juce::MemoryBlock data;
    int dataSize = 0;
    std::array<uint8_t, headerSize> header {};
    juce::MemoryBlock pictureF, pictureT, pictureB;
    juce::String description;
    juce::Time date;
    /** "Hauteur", "HauteurCm", "OffsetY", "CrdMicX", "CrdMicY", "CrdMicX_b", "CrdMicY_b". */
    std::array<int, geometrySize> geometry {};
    juce::StringArray microphones;
    juce::StringArray categories;
    juce::String recordingStudio;
    uint8_t onSale = 1;
    juce::Time infoDate;
    juce::MemoryBlock pictureC;
    int storeValue = 0;
    juce::String storeCategory;
};

/** A list of cabinet records whose reads hand out copies. */
using CabinetRecordArray = RecordArray<CabinetRecord>;
