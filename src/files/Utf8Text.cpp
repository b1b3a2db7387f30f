/*
 * Decides whether raw bytes are well-formed UTF-8 and turns them into text accordingly. isValid()
 * is the gate: toString() converts only what passes it, and fromField() falls back to one
 * character per byte when toString() gives nothing. escaped() needs no valid input, as it looks at
 * each byte alone.
 */
#include "files/Utf8Text.h"

#include <limits>

namespace Utf8Text
{
    namespace
    {
        bool isContinuation (uint8_t b) { return (b & 0xc0) == 0x80; }
    }

    bool isValid (const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*> (data);
        size_t i = 0;

        while (i < size)
        {
            const auto lead = p[i];

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            size_t extra = 0;
            uint32_t lowest = 0;
            uint32_t c = 0;

            if ((lead & 0xe0) == 0xc0)      { extra = 1; lowest = 0x80;    c = lead & 0x1fu; }
            else if ((lead & 0xf0) == 0xe0) { extra = 2; lowest = 0x800;   c = lead & 0x0fu; }
            else if ((lead & 0xf8) == 0xf0) { extra = 3; lowest = 0x10000; c = lead & 0x07u; }
            else                            return false;

            // i is below size, so the subtraction cannot wrap. A three-byte lead with only two
            // bytes left is refused before reading past the end.
            if (size - i <= extra)
                return false;

            for (size_t k = 1; k <= extra; ++k)
            {
                if (! isContinuation (p[i + k]))
                    return false;

                // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
                c = (c << 6) | (p[i + k] & 0x3fu);
            }

            // C0 80 decodes to 0, below 0x80, and is refused as overlong.
            if (c < lowest || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
                return false;

            i += extra + 1;
        }

        return true;
    }

    std::optional<juce::String> toString (const void* data, size_t size)
    {
        const auto* bytes = static_cast<const char*> (data);

        // The size is checked first because fromUTF8 takes its length as an int.
        if (size > (size_t) std::numeric_limits<int>::max() || ! isValid (bytes, size))
            return std::nullopt;

        return juce::String::fromUTF8 (bytes, (int) size);
    }

    juce::String fromField (const void* data, size_t fieldLength)
    {
        const auto* p = static_cast<const uint8_t*> (data);
        size_t length = 0;

        while (length < fieldLength && p[length] != 0)
            ++length;

        if (auto text = toString (p, length))
            return *text;

        juce::String text;

        // Byte E9 becomes U+00E9.
        for (size_t i = 0; i < length; ++i)
            text += juce::String::charToString ((juce::juce_wchar) p[i]);

        return text;
    }

    juce::String escaped (const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*> (data);
        juce::String text;

        for (size_t i = 0; i < size; ++i)
        {
            // The backslash is escaped too, as \x5C, so an escape in the output cannot be confused
            // with the same characters in the input.
            if (p[i] >= 0x20 && p[i] < 0x7f && p[i] != '\\')
                text << (char) p[i];
            else
                text << "\\x" << juce::String::toHexString ((int) p[i]).paddedLeft ('0', 2).toUpperCase();
        }

        return text;
    }
}
