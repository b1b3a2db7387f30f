#include "ui/PopupParam.h"

const juce::String PresetPopupParam::patterns[3] = { "*.cvn", "*.preset", "*.pzr" };

int PresetPopupParam::getNumPatterns()                             { return (int) std::size (patterns); }
const juce::String* PresetPopupParam::getPatterns()                { return patterns; }
int PresetPopupParam::getNumGroups()                               { return 0; }
juce::String PresetPopupParam::getGroupKey (int)                   { return {}; }
juce::String PresetPopupParam::getDisplayPrefix (const juce::File&) { return {}; }
