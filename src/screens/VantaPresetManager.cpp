/*
 * Gives PlaceholderScreen its name and the address of ShellState's presetManagerRequested member.
 */
#include "screens/VantaPresetManager.h"

#include "app/ShellState.h"

VantaPresetManager::VantaPresetManager()
    : PlaceholderScreen ("VantaPresetManager", &ShellState::presetManagerRequested)
{
}

VantaPresetManager::~VantaPresetManager() = default;
