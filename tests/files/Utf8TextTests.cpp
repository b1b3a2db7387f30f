/*
 * Checks how fixed-length text fields become strings: reading stops at a zero or at the field's
 * end, and bytes that do not form whole UTF-8 within the field are taken as one character each.
 */
#include <gtest/gtest.h>

#include "files/Utf8Text.h"

#include <string>

TEST (Utf8Text, FieldsFromTheUnitAreReadUpToTheirZeroAndNeverPastTheirLength)
{
    struct Case
    {
        const char* label;
        std::string field;   // the field's bytes
        std::string after;   // what follows it in the record
        juce::String expected;
    };

    const Case cases[] = {
        { "ends at its zero", std::string ("CAB 1\0xyz", 9), "", "CAB 1" },
        { "no zero: ends with the field", "ABCDEFGHIJKL", "MNOP", "ABCDEFGHIJKL" },
        { "UTF-8 to the field's end, continuations after it", "Cl\xC3\xA9", "\x80\x80", juce::String::fromUTF8 ("Cl\xC3\xA9") },
        { "a lead byte at the field's end: each byte one character", "AB\xF0", "\x9F\x8E\xB8",
          juce::String ("AB") + juce::String::charToString ((juce::juce_wchar) 0xF0) },
        { "Latin-1: each byte one character", "Cl\xE1sico", "",
          juce::String ("Cl") + juce::String::charToString ((juce::juce_wchar) 0xE1) + "sico" },
    };

    for (const auto& c : cases)
    {
        // The following bytes sit directly behind the field, so an overrun shows in the result:
        // after "AB\xF0" they would complete a four-byte character.
        const auto record = c.field + c.after;
        EXPECT_EQ (Utf8Text::fromField (record.data(), c.field.size()), c.expected) << c.label;
    }
}
