/*
 * A placeholder without a Close button, since it passes no flag.
 */
#include "screens/KRVendoryComponent.h"

KRVendoryComponent::KRVendoryComponent()
    : PlaceholderScreen ("KRVendoryComponent", nullptr)
{
}

KRVendoryComponent::~KRVendoryComponent() = default;
