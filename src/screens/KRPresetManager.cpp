/*
 * A placeholder whose Close button clears the preset manager's request flag.
 */
#include "screens/KRPresetManager.h"

#include "app/ShellState.h"

KRPresetManager::KRPresetManager()
    : PlaceholderScreen ("KRPresetManager", &ShellState::presetManagerRequested)
{
}

KRPresetManager::~KRPresetManager() = default;
