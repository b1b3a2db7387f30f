#include "ui/UserImpulsePopupParam.h"

const juce::String UserImpulsePopupParam::patterns[4] = { "*.kur", "*.wav", "*.aif", "*.aiff" };

int UserImpulsePopupParam::getNumPatterns()                             { return (int) std::size (patterns); }
const juce::String* UserImpulsePopupParam::getPatterns()                { return patterns; }
int UserImpulsePopupParam::getNumGroups()                               { return 2; }
juce::String UserImpulsePopupParam::getGroupKey (int)                   { return {}; }
juce::String UserImpulsePopupParam::getDisplayPrefix (const juce::File&) { return {}; }
