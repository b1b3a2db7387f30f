#pragma once

#include "screens/PlaceholderScreen.h"

/** The Vanta store; for now a placeholder that names it. */
class VantaVendoryComponent : public PlaceholderScreen
{
public:
    VantaVendoryComponent();
    ~VantaVendoryComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantaVendoryComponent)
};
