#include "files/XmlEscapes.h"

#include <charconv>
#include <iterator>
#include <string_view>

namespace XmlEscapes
{
    namespace
    {
        /** A private-use character beyond the basic plane: expat takes none of those in a
            name, so doubling it anywhere outside comments and sections changes no markup. */
        constexpr juce::uint32 escape = 0x10fffd;
        constexpr std::string_view escapeUtf8 { "\xf4\x8f\xbf\xbd" };
        constexpr auto none = std::string_view::npos;

        // Any value past the last character is as refused as the first one past it.
        constexpr juce::uint32 pastLastCharacter = 0x110000;

        /** Where a comment, CDATA section or instruction opened at `at` ends (their text is
            no content, and a reference in it only text); none when no such markup opens there. */
        size_t endOfTextThatIsNoContent (std::string_view document, size_t at)
        {
            struct Markup
            {
                std::string_view open, close;
            };

            static constexpr Markup markups[] = { { "<!--", "-->" }, { "<![CDATA[", "]]>" }, { "<?", "?>" } };

            for (const auto& markup : markups)
            {
                if (document.substr (at, markup.open.size()) != markup.open)
                    continue;

                const auto close = document.find (markup.close, at + markup.open.size());
                return close == none ? document.size() : close + markup.close.size();
            }

            return none;
        }

        struct Reference
        {
            size_t end;
            juce::uint32 value;
        };

        /** The character reference written at `at` ("&#" and decimal digits, or "&#x" and
            hexadecimal ones, then ';'), if there is one. */
        std::optional<Reference> referenceAt (std::string_view document, size_t at)
        {
            if (document.substr (at, 2) != "&#")
                return std::nullopt;

            auto p = at + 2;
            const bool hex = p < document.size() && document[p] == 'x';
            p += hex ? 1 : 0;
            const auto digits = p;
            juce::uint32 value = 0;

            for (; p < document.size(); ++p)
            {
                const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) document[p]);

                if (digit < 0 || (! hex && digit > 9))
                    break;

                value = juce::jmin (value * (hex ? 16u : 10u) + (juce::uint32) digit, pastLastCharacter);
            }

            if (p == digits || p >= document.size() || document[p] != ';')
                return std::nullopt;

            return Reference { p + 1, value };
        }

        /** Calls visit (start, end, value) for each character reference and each escape
            character (as its value) outside comments, sections and instructions, until visit
            returns false. */
        template <typename Visit>
        void forEachReference (std::string_view document, Visit&& visit)
        {
            for (size_t at = 0; at < document.size();)
            {
                const auto c = document[at];
                size_t end = none;
                juce::uint32 value = 0;

                if (c == '<')
                {
                    const auto skipped = endOfTextThatIsNoContent (document, at);
                    at = skipped == none ? at + 1 : skipped;
                    continue;
                }

                if (c == '&')
                {
                    if (const auto reference = referenceAt (document, at))
                    {
                        end = reference->end;
                        value = reference->value;
                    }
                }
                else if (c == escapeUtf8[0] && document.substr (at, escapeUtf8.size()) == escapeUtf8)
                {
                    end = at + escapeUtf8.size();
                    value = escape;
                }

                if (end == none)
                {
                    ++at;
                    continue;
                }

                if (! visit (at, end, value))
                    return;

                at = end;
            }
        }

        std::string& appendHex (std::string& out, juce::uint32 value)
        {
            char digits[8];
            const auto written = std::to_chars (std::begin (digits), std::end (digits), value, 16);
            return out.append (digits, written.ptr);
        }

        bool isHexDigit (char c)
        {
            return juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) c) >= 0;
        }

        /** A value the library may write in a reference that expat refuses. */
        bool isRefusedByXml (juce::uint32 value)
        {
            return (value >= 1 && value < 0x20 && value != '\t' && value != '\n' && value != '\r')
                   || (value >= 0xd800 && value <= 0xdfff) || value == 0xfffe || value == 0xffff;
        }
    }

    std::optional<std::string> escaped (const char* utf8, size_t size)
    {
        const std::string_view document (utf8, size);
        bool any = false;

        if (document.find ("&#") == none)
            return std::nullopt;

        forEachReference (document, [&any] (size_t, size_t, juce::uint32 value)
        {
            any = isRefusedByXml (value);
            return ! any;
        });

        if (! any)
            return std::nullopt;

        std::string result;
        result.reserve (size + size / 8);
        size_t copied = 0;

        forEachReference (document, [&] (size_t start, size_t end, juce::uint32 value)
        {
            if (value != escape && ! isRefusedByXml (value))
                return true;

            result.append (document.substr (copied, start - copied));
            result.append (escapeUtf8);

            if (value == escape)
                result.append (escapeUtf8);
            else
                appendHex (result, value).push_back (';');

            copied = end;
            return true;
        });

        result.append (document.substr (copied));
        return result;
    }

    void appendUnescaped (std::string& out, const char* utf8, size_t size)
    {
        const std::string_view text (utf8, size);
        size_t copied = 0;

        for (auto at = text.find (escapeUtf8); at != none; at = text.find (escapeUtf8, copied))
        {
            out.append (text.substr (copied, at - copied));
            auto p = at + escapeUtf8.size();

            if (text.substr (p, escapeUtf8.size()) == escapeUtf8)
            {
                out.append (escapeUtf8);
                copied = p + escapeUtf8.size();
                continue;
            }

            // Four hexadecimal digits reach every value that is escaped.
            const auto digits = p;
            juce::uint32 value = 0;

            for (; p < text.size() && p - digits < 4 && isHexDigit (text[p]); ++p)
                value = value * 16 + (juce::uint32) juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) text[p]);

            if (p == digits || p >= text.size() || text[p] != ';' || ! isRefusedByXml (value))
            {
                // Not one that was escaped: the character as it stands.
                out.append (escapeUtf8);
                copied = digits;
                continue;
            }

            char bytes[4];
            juce::CharPointer_UTF8 end (bytes);
            end.write ((juce::juce_wchar) value);
            out.append (bytes, (size_t) (end.getAddress() - bytes));
            copied = p + 1;
        }

        out.append (text.substr (copied));
    }
}
