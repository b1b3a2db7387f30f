/*
 * Gives PlaceholderScreen its name and the address of ShellState's memoryManagerRequested member.
 */
#include "screens/VantaImpulseManager.h"

#include "app/ShellState.h"

VantaImpulseManager::VantaImpulseManager()
    : PlaceholderScreen ("VantaImpulseManager", &ShellState::memoryManagerRequested)
{
}

VantaImpulseManager::~VantaImpulseManager() = default;
