#pragma once

#include "screens/PlaceholderScreen.h"

/** The Vanta preset manager; for now a placeholder that names it. */
class VantaPresetManager : public PlaceholderScreen
{
public:
    VantaPresetManager();
    ~VantaPresetManager() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantaPresetManager)
};
