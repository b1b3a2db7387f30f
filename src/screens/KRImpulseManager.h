#pragma once

#include "screens/PlaceholderScreen.h"

/** The KR-404 memory manager; for now a placeholder that names it. */
class KRImpulseManager : public PlaceholderScreen
{
public:
    KRImpulseManager();
    ~KRImpulseManager() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRImpulseManager)
};
