#pragma once

#include "screens/PlaceholderScreen.h"

/** The Vanta arcade editor; for now a placeholder that names it. */
class VantaArcadeComponent : public PlaceholderScreen
{
public:
    VantaArcadeComponent();
    ~VantaArcadeComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantaArcadeComponent)
};
