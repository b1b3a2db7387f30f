/*
 * Turns typed text into names the program accepts and settles clashes with names already in use.
 * makeUniqueName works in a fixed order: filterName replaces foreign characters, the result is cut
 * to maxLength, and on a clash isNameInUse tests numbered candidates until one is free.
 * isUsableFileName stands apart: it judges a name without changing it.
 */
#include "files/NameRules.h"

namespace NameRules
{
    juce::String filterName (const juce::String& name)
    {
        const juce::String allowed (allowedCharacters);
        juce::String result;
        result.preallocateBytes (name.getNumBytesAsUTF8());

        for (auto c : name)
            result << (allowed.containsChar (c) ? c : (juce::juce_wchar) ' ');

        return result;
    }

    bool isNameInUse (const juce::String& name, const juce::StringArray& existingNames)
    {
        const auto trimmed = name.trimEnd();

        for (const auto& existing : existingNames)
            if (trimmed == existing)
                return true;

        return false;
    }

    juce::String makeUniqueName (const juce::String& name, int maxLength, const juce::StringArray& existingNames)
    {
        auto result = filterName (name).substring (0, maxLength);

        for (const auto& existing : existingNames)
        {
            if (result.trimEnd() != existing)
                continue;

            // One blank before the counter, as every other numbered name of the program has;
            // blanks the name ended with would make it two or more.
            result = result.trimEnd();

            if (result.length() < maxLength)
                result << " ";

            // Gives up the last position so that a one-digit counter fits: with maxLength 4, a
            // clashing "Lead" becomes "Lea" and the first candidate is "Lea1".
            result = result.substring (0, maxLength - 1);

            for (int counter = 1;; )
            {
                const auto candidate = result + juce::String (counter);
                ++counter;

                if (! isNameInUse (candidate, existingNames))
                {
                    result = candidate;
                    break;
                }

                // The counter has already moved on, so this makes room for the next candidate:
                // with maxLength 4, "Lea9" is followed by "Le10".
                const auto digits = juce::String (counter).length();

                if (digits + result.length() > maxLength)
                    result = result.substring (0, juce::jmax (0, maxLength - digits));
            }
        }

        return result;
    }

    bool isUsableFileName (const juce::String& name)
    {
        const auto trimmed = name.trim();

        if (trimmed.isEmpty() || trimmed == "." || trimmed == "..")
            return false;

        // Looks at the untrimmed name, so a tab or line break at either end is refused too.
        for (auto c : name)
            if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':')
                return false;

        return true;
    }
}
