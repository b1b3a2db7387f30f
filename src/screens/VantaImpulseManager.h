#pragma once

#include "screens/PlaceholderScreen.h"

/** The Vanta memory manager; for now a placeholder that names it. */
class VantaImpulseManager : public PlaceholderScreen
{
public:
    VantaImpulseManager();
    ~VantaImpulseManager() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantaImpulseManager)
};
