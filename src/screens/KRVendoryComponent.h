#pragma once

#include "screens/PlaceholderScreen.h"

/** The KR-404 store; for now a placeholder that names it. */
class KRVendoryComponent : public PlaceholderScreen
{
public:
    KRVendoryComponent();
    ~KRVendoryComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRVendoryComponent)
};
