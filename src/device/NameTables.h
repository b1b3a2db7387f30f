#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** One power-amp model; the legacy index is its number in the older preset files. */
struct PowerAmpModel
{
    int index = 0;
    int legacyIndex = 0;
    const char* name = "";
};

/** One of the two editing modes of the Vanta family. */
struct SimulationMode
{
    int value = 0;
    const char* name = "";
};

extern const std::array<PowerAmpModel, 8> powerAmpModels;
extern const std::array<const char*, 8> reverbRoomNames;
extern const std::array<const char*, 22> cabinetSizeNames;
extern const char* const listSeparator;
extern const std::array<const char*, 4> bankNames;
extern const std::array<SimulationMode, 2> simulationModes;
extern const std::array<const char*, 3> presetLocationNames;
extern const std::array<const char*, 3> instrumentCategoryNames;
extern const std::array<const char*, 3> presetFilePatterns;
extern const std::array<const char*, 4> userImpulseFilePatterns;

/** The name of a cabinet size code; codes past the table (22 and up) give listSeparator
    and negative codes an empty text. Code 8 is the real entry "ERR". */
juce::String getCabinetSizeName (int sizeCode);

/** The name of a reverb room 0..7, empty outside. */
juce::String getReverbRoomName (int room);

/** The name of a power-amp model 0..7, empty outside. */
juce::String getPowerAmpName (int model);

/** The model index of an older preset file's power-amp number, or -1 when none matches. */
int powerAmpIndexFromLegacy (int legacyIndex) noexcept;
