/*
 * Passes its screen name and a null second argument to PlaceholderScreen.
 */
#include "screens/VantaArcadeComponent.h"

VantaArcadeComponent::VantaArcadeComponent()
    : PlaceholderScreen ("VantaArcadeComponent", nullptr)
{
}

VantaArcadeComponent::~VantaArcadeComponent() = default;
