#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

/** Bytes from outside (file names, files, replies) become text only when they are valid
    UTF-8: the library's string conversion trusts its input and reads and writes past the
    buffer on a broken sequence. */
namespace Utf8Text
{
    /** Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms,
        no surrogates, nothing above U+10FFFF. */
    bool isValid (const void* data, size_t size);

    /** The text of the bytes, or nothing when they are not valid UTF-8. */
    std::optional<juce::String> toString (const void* data, size_t size);

    /** A text field of fixed length (a name from the unit): its bytes up to the first zero
        and never past the field; as UTF-8 when they are valid, else each byte as one character. */
    juce::String fromField (const void* data, size_t fieldLength);

    /** The bytes with every one outside printable ASCII written as "\xNN": for a log line. */
    juce::String escaped (const void* data, size_t size);
}
