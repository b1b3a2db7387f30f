#include "SimUnitModel.h"

// A reset and a copy act on their own slot only; only a move shifts the presets between.

void SimUnitModel::resetPreset (int slot)
{
    if (slot < 0 || slot >= numPresetSlots())
        return;

    // The slot goes back to what a unit fresh from the factory holds there.
    const SimUnitModel fresh (settings);
    const auto i = (size_t) slot;
    presetNames[i] = fresh.presetNames[i];
    presetArcade[i] = fresh.presetArcade[i];
    presetBlocks[i] = fresh.presetBlocks[i];
    presetCabinetNames[i] = fresh.presetCabinetNames[i];
}

void SimUnitModel::copyPresetOver (int from, int to)
{
    if (from < 0 || to < 0 || from >= numPresetSlots() || to >= numPresetSlots())
        return;

    const auto f = (size_t) from, t = (size_t) to;
    presetNames[t] = presetNames[f];
    presetArcade[t] = presetArcade[f];
    presetBlocks[t] = presetBlocks[f];
    presetCabinetNames[t] = presetCabinetNames[f];
}

void SimUnitModel::fitPresetMemory()
{
    // A firmware with a larger preset memory fills the new slots with copies of the first
    // presets, turned into arcade presets; a smaller one keeps the first slots.
    const auto kept = presetNames.size();
    const auto slots = (size_t) numPresetSlots();

    presetNames.resize (slots);
    presetArcade.resize (slots);
    presetBlocks.resize (slots);
    presetCabinetNames.resize (slots);

    for (auto i = kept; i < slots && kept > 0; ++i)
    {
        presetNames[i] = presetNames[i - kept];
        presetArcade[i] = true;
        presetBlocks[i] = presetBlocks[i - kept];
        presetCabinetNames[i] = presetCabinetNames[i - kept];
    }
}
