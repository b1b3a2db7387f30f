#pragma once

#include "files/PresetData.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/** The image of an older, non-XML preset file (".cvn" versions 1-3, ".preset",
    ".pzr"): 100 records of 1,322 bytes, and the 35 values converted from the first. */
class LegacyPresetBank
{
public:
    static constexpr int recordSize = 1322;
    static constexpr int recordCount = 100;
    static constexpr int imageSize = recordSize * recordCount;

    /** A zero-filled image. */
    LegacyPresetBank();

    /** The first record's name, from byte 19 up to the first zero (32 or 256 characters at most). */
    juce::String getName() const;

    /** Converted value i clamped into its row of presetValueTable; 0 outside 0..34. */
    int getValue (int index) const;

    uint8_t& byteAt (int offset) { return image[(size_t) offset]; }
    uint8_t byteAt (int offset) const { return image[(size_t) offset]; }
    int* getConvertedValues() { return converted.data(); }

private:
    std::vector<uint8_t> image;
    std::array<int, presetValueCount> converted {};
};

/** Reads an older preset file by its extension (compared exactly) and converts it. */
bool readLegacyPresetFile (LegacyPresetBank& bank, const juce::File& file);

bool readBinaryCvnFile (LegacyPresetBank& bank, const juce::File& file);
bool readPresetExtFile (LegacyPresetBank& bank, const juce::File& file);
bool readPzrFile (LegacyPresetBank& bank, const juce::File& file);

/** Computes the 35 values of the current form from the first record. */
void convertLegacyValues (LegacyPresetBank& bank);

/** The first record's byte at offset plus the record's shift, signed; offset 300 (the
    output level) gives 95 when that byte is above 95 and 0 otherwise. */
int readLegacyByte (const LegacyPresetBank& bank, int offset);
