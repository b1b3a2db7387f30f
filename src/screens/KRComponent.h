#pragma once

#include "screens/PlaceholderScreen.h"

/** The KR-404 editor; for now a placeholder that names it. */
class KRComponent : public PlaceholderScreen
{
public:
    KRComponent();
    ~KRComponent() override;

    /** Shows the store account's state; the indicator comes with the screen. */
    void updateLoginIndicator();

    int loginIndicatorUpdates = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRComponent)
};
