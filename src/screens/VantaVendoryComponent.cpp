/*
 * Hands PlaceholderScreen its screen name and a null second argument.
 */
#include "screens/VantaVendoryComponent.h"

VantaVendoryComponent::VantaVendoryComponent()
    : PlaceholderScreen ("VantaVendoryComponent", nullptr)
{
}

VantaVendoryComponent::~VantaVendoryComponent() = default;
