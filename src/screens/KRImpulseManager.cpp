/*
 * A placeholder whose Close button clears the memory manager's request flag.
 */
#include "screens/KRImpulseManager.h"

#include "app/ShellState.h"

KRImpulseManager::KRImpulseManager()
    : PlaceholderScreen ("KRImpulseManager", &ShellState::memoryManagerRequested)
{
}

KRImpulseManager::~KRImpulseManager() = default;
