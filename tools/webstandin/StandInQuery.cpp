/*
 * Splits a request target's query into pairs while it is still encoded and decodes each key and
 * value afterwards, so that an escaped "&" or "=" stays part of its text, and looks up keys in the
 * decoded list.
 */
#include "StandInQuery.h"

namespace StandInQuery
{
    juce::String percentDecode (const juce::String& text)
    {
        const auto bytes = text.toStdString();
        std::string out;

        for (size_t i = 0; i < bytes.size(); ++i)
        {
            // Both digits must exist and be hexadecimal; otherwise the sign is kept as text, as in
            // "100%".
            if (bytes[i] == '%' && i + 2 < bytes.size()
                && juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) bytes[i + 1]) >= 0
                && juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) bytes[i + 2]) >= 0)
            {
                // "%41" gives 4 * 16 + 1 = 65, the letter A. Bytes are collected first because one
                // character may need several escapes.
                out += (char) (juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) bytes[i + 1]) * 16
                               + juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) bytes[i + 2]));
                // Steps over the digits, so decoded text is not decoded again: "%2541" becomes
                // "%41".
                i += 2;
            }
            else
            {
                out += bytes[i];
            }
        }

        return juce::String::fromUTF8 (out.data(), (int) out.size());
    }

    std::vector<std::pair<juce::String, juce::String>> parse (const juce::String& target)
    {
        std::vector<std::pair<juce::String, juce::String>> result;
        const auto query = target.fromFirstOccurrenceOf ("?", false, false);

        if (query.isEmpty())
            return result;

        // A part without "=" becomes a key with an empty value; "a=b=c" gives the value "b=c".
        for (const auto& part : juce::StringArray::fromTokens (query, "&", {}))
            result.emplace_back (percentDecode (part.upToFirstOccurrenceOf ("=", false, false)),
                                 percentDecode (part.fromFirstOccurrenceOf ("=", false, false)));

        return result;
    }

    juce::String value (const std::vector<std::pair<juce::String, juce::String>>& query, const juce::String& key)
    {
        for (const auto& [k, v] : query)
            if (k == key)
                return v;

        // A missing key therefore looks the same as a key with an empty value.
        return {};
    }
}
