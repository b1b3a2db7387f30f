/*
 * Answers the popup's questions about the user's impulse files with fixed values: patterns copied
 * from a table, two groups, and empty keys and prefixes.
 */
#include "ui/UserImpulsePopupParam.h"

#include "device/NameTables.h"

#include <array>

const juce::String* UserImpulsePopupParam::getPatterns()
{
    // Built on the first call and kept until exit, so the returned pointer stays valid.
    static const std::array<juce::String, std::tuple_size_v<decltype (userImpulseFilePatterns)>> patterns
        { userImpulseFilePatterns[0], userImpulseFilePatterns[1], userImpulseFilePatterns[2],
          userImpulseFilePatterns[3] };
    return patterns.data();
}

int UserImpulsePopupParam::getNumPatterns()                              { return (int) userImpulseFilePatterns.size(); }
int UserImpulsePopupParam::getNumGroups()                                { return 2; }
juce::String UserImpulsePopupParam::getGroupKey (int)                    { return {}; }
juce::String UserImpulsePopupParam::getDisplayPrefix (const juce::File&) { return {}; }
