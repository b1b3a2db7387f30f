#pragma once

#include "screens/PlaceholderScreen.h"

/** The Vanta editor; for now a placeholder that names it. */
class VantaComponent : public PlaceholderScreen
{
public:
    VantaComponent();
    ~VantaComponent() override;

    /** Shows the store account's state; the indicator comes with the screen. */
    void updateLoginIndicator();

    int loginIndicatorUpdates = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantaComponent)
};
