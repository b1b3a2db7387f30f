/*
 * Answers a folder menu's questions for preset files, taking the patterns from the shared
 * presetFilePatterns table.
 */
#include "ui/PopupParam.h"

#include "device/NameTables.h"

#include <array>

const juce::String* PresetPopupParam::getPatterns()
{
    // Static, so the returned pointer outlives the call. Entries are listed by hand: a longer
    // table needs its new ones added here.
    static const std::array<juce::String, std::tuple_size_v<decltype (presetFilePatterns)>> patterns
        { presetFilePatterns[0], presetFilePatterns[1], presetFilePatterns[2] };
    return patterns.data();
}

int PresetPopupParam::getNumPatterns()                              { return (int) presetFilePatterns.size(); }
int PresetPopupParam::getNumGroups()                                { return 0; }
juce::String PresetPopupParam::getGroupKey (int)                    { return {}; }
juce::String PresetPopupParam::getDisplayPrefix (const juce::File&) { return {}; }
