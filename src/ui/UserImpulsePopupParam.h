#pragma once

#include "ui/PopupParam.h"

/** The user's impulse files: "*.kur", "*.wav", "*.aif", "*.aiff", sorted into
    two groups whose keys and prefixes are all empty, so every file lands in
    the first group. */
class UserImpulsePopupParam : public juce::PopupParam
{
public:
    int getNumPatterns() override;
    const juce::String* getPatterns() override;
    int getNumGroups() override;
    juce::String getGroupKey (int index) override;
    juce::String getDisplayPrefix (const juce::File& file) override;
};
