#pragma once

#include <juce_core/juce_core.h>

/** The naming rules of the rename dialogs: which characters a name may hold
    and how a clashing name is made unique. */
namespace NameRules
{
    /** Letters, digits, hyphen and space: what a name typed in a rename dialog may hold. */
    inline constexpr const char* allowedCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789- ";

    /** Every character outside the allowed set becomes one space; the length stays. */
    juce::String filterName (const juce::String& name);

    /** The filtered name cut to maxLength, with a space and a counter added
        when it clashes with a name in use (trailing spaces ignored). */
    juce::String makeUniqueName (const juce::String& name, int maxLength, const juce::StringArray& existingNames);

    /** True when the name, without trailing spaces, equals a name in use. */
    bool isNameInUse (const juce::String& name, const juce::StringArray& existingNames);

    /** True when the name can become a file name: something left once trimmed,
        no separators or control characters, and not "." or "..". */
    bool isUsableFileName (const juce::String& name);
}
