/*
 * Holds the fixed display names and file patterns, and turns the unit's numbers into texts by
 * position: an entry's place in its table is the number it stands for, so inserting or reordering
 * entries changes what existing numbers show. The getters check the range themselves, so callers
 * may pass raw values.
 */
#include "device/NameTables.h"

// Rows must stay in index order, because getPowerAmpName picks by row and never reads index. The
// legacy numbers swap within each pair: legacy 0 is model 1, "SE EL34".
const std::array<PowerAmpModel, 8> powerAmpModels {{
    { 0, 1, "SE 6L6" },
    { 1, 0, "SE EL34" },
    { 2, 3, "SE EL84" },
    { 3, 2, "SE KT88" },
    { 4, 5, "PP 6L6" },
    { 5, 4, "PP EL34" },
    { 6, 7, "PP EL84" },
    { 7, 6, "PP KT88" },
}};

const std::array<const char*, 8> reverbRoomNames {
    "Studio A", "Studio B", "Basement", "Loft", "Hall A", "Hall B", "Crypt", "Cathedral"
};

const std::array<const char*, 22> cabinetSizeNames {
    "2x10", "4x10", "6x10", "8x10", "1x12", "2x12", "4x12", "1x15", "ERR", "1x18", "Mixed",
    "4x6", "2x15", "9x10", "2x18", "1x6", "2x6", "1x8", "2x8", "4x8", "1x10", "4x15"
};

const char* const listSeparator = " -- ";

const std::array<const char*, 4> bankNames { "Bank 0", "Bank 1", "Bank 2", "Bank 3" };

const std::array<SimulationMode, 2> simulationModes {{ { 0, "Simulation" }, { 1, "Arcade" } }};

const std::array<const char*, 3> presetLocationNames { "Corvane", "Computer", "Exchange" };

const std::array<const char*, 3> instrumentCategoryNames { "Guitar", "Bass", "User" };

const std::array<const char*, 3> presetFilePatterns { "*.cvn", "*.preset", "*.pzr" };

const std::array<const char*, 4> userImpulseFilePatterns { "*.kur", "*.wav", "*.aif", "*.aiff" };

namespace
{
    template <typename Table>
    juce::String nameAt (const Table& table, int index)
    {
        // Tested while still signed: cast to size_t first, -1 would become a huge index.
        if (index < 0 || index >= (int) table.size())
            return {};

        return table[(size_t) index];
    }
}

juce::String getCabinetSizeName (int sizeCode)
{
    // Has to come before nameAt, which would give an empty text: 22 returns the separator, -1 goes
    // on to nameAt.
    if (sizeCode >= (int) cabinetSizeNames.size())
        return listSeparator;

    return nameAt (cabinetSizeNames, sizeCode);
}

juce::String getReverbRoomName (int room)
{
    return nameAt (reverbRoomNames, room);
}

juce::String getPowerAmpName (int model)
{
    if (model < 0 || model >= (int) powerAmpModels.size())
        return {};

    return powerAmpModels[(size_t) model].name;
}

int powerAmpIndexFromLegacy (int legacyIndex) noexcept
{
    // Searches by legacyIndex: 4 matches the row { 5, 4 } and returns 5.
    for (const auto& model : powerAmpModels)
        if (model.legacyIndex == legacyIndex)
            return model.index;

    return -1;
}
