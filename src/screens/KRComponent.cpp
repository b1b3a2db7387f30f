/*
 * A placeholder without a Close button that counts its login indicator updates.
 */
#include "screens/KRComponent.h"

KRComponent::KRComponent()
    : PlaceholderScreen ("KRComponent", nullptr)
{
}

KRComponent::~KRComponent() = default;

void KRComponent::updateLoginIndicator()
{
    ++loginIndicatorUpdates;
    repaint();
}
