#pragma once

#include "screens/PlaceholderScreen.h"

/** The firmware update screen; for now a placeholder that names it. */
class CorvaneUpdateComponent : public PlaceholderScreen
{
public:
    CorvaneUpdateComponent();
    ~CorvaneUpdateComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneUpdateComponent)
};
