#include "screens/CorvaneUpdateComponent.h"

CorvaneUpdateComponent::CorvaneUpdateComponent()
    : PlaceholderScreen ("CorvaneUpdateComponent", nullptr)
{
}

CorvaneUpdateComponent::~CorvaneUpdateComponent() = default;
