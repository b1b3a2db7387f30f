/*
 * Builds a named placeholder; each login indicator update is counted and repaints.
 */
#include "screens/VantaComponent.h"

VantaComponent::VantaComponent()
    : PlaceholderScreen ("VantaComponent", nullptr)
{
}

VantaComponent::~VantaComponent() = default;

void VantaComponent::updateLoginIndicator()
{
    ++loginIndicatorUpdates;
    repaint();
}
