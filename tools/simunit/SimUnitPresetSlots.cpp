#include "SimUnitModel.h"

// A reset and a copy act on their own slot only; only a move shifts the presets between.

void SimUnitModel::resetPreset (int slot)
{
    if (slot < 0 || slot >= numPresetSlots())
        return;

    const auto i = (size_t) slot;
    presetNames[i] = "PRESET " + std::to_string (slot);
    presetArcade[i] = (slot % 5) == 4;

    for (size_t k = 0; k < presetBlocks[i].size(); ++k)
        presetBlocks[i][k] = (int) ((i + k) % 2);
}

void SimUnitModel::copyPresetOver (int from, int to)
{
    if (from < 0 || to < 0 || from >= numPresetSlots() || to >= numPresetSlots())
        return;

    presetNames[(size_t) to] = presetNames[(size_t) from];
    presetArcade[(size_t) to] = presetArcade[(size_t) from];
    presetBlocks[(size_t) to] = presetBlocks[(size_t) from];
}
