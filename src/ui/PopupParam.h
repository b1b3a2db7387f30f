#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
    /** Which files a folder menu lists, and how they are grouped and named. */
    class PopupParam
    {
    public:
        virtual ~PopupParam() = default;

        virtual int getNumPatterns() = 0;
        /** The first of getNumPatterns() wildcard patterns, e.g. "*.wav". */
        virtual const String* getPatterns() = 0;
        /** Number of groups found files are sorted into; 0 for none. */
        virtual int getNumGroups() = 0;
        virtual String getGroupKey (int index) = 0;
        /** Text put before a file's name in its menu label. */
        virtual String getDisplayPrefix (const File& file) = 0;
    };
}

/** Preset files: "*.cvn", "*.preset", "*.pzr"; no groups, no prefix. */
class PresetPopupParam : public juce::PopupParam
{
public:
    int getNumPatterns() override;
    const juce::String* getPatterns() override;
    int getNumGroups() override;
    juce::String getGroupKey (int index) override;
    juce::String getDisplayPrefix (const juce::File& file) override;
};
