#pragma once

#include "screens/PlaceholderScreen.h"

/** The KR-404 preset manager; for now a placeholder that names it. */
class KRPresetManager : public PlaceholderScreen
{
public:
    KRPresetManager();
    ~KRPresetManager() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRPresetManager)
};
