#pragma once

#include "files/PresetData.h"

#include <juce_core/juce_core.h>

#include <array>

/** The single-instance preset at hand: filled from a file or a factory preset,
    shown by the Vanta screens and sent into a unit slot. */
struct LoadedPreset
{
    static constexpr int cabinetNameBytes = 58;

    bool arcade = false;
    juce::String presetName;
    juce::String cabinetName;
    int cabinetNameLength = cabinetNameBytes;
    std::array<int, presetValueCount> values {};
};

/** A copy of the process-wide loaded preset. */
LoadedPreset getLoadedPreset();

/** Fills the loaded preset from an embedded factory preset; false (and nothing changed)
    when the text is not XML. */
bool parseFactoryPreset (const juce::String& name, const juce::String& xmlText);

/** Fills the loaded preset from a preset file of any form; false (and nothing changed)
    when no form reads it. */
bool loadPresetFile (const juce::File& file);

/** Sends the loaded preset into a unit slot: name, cabinet name (command 15), block.
    False, with a log line, when the unit is not connected or did not take a step. */
bool sendLoadedPresetToSlot (int slot);

/** Writes the unit's single-instance preset: the block last received from the unit,
    or the mirror's current values. False when the file could not be written. */
bool saveCurrentPresetToFile (const juce::File& file, bool fromReceivedBlock);

/** The preset saveCurrentPresetToFile writes, taken now, for a writer elsewhere. */
PresetData currentPresetData (bool fromReceivedBlock);
