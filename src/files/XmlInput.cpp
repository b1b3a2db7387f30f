#include "files/XmlInput.h"

#include "files/Utf8Text.h"

#include <cstring>

namespace XmlInput
{
    namespace
    {
        using Pointer = juce::String::CharPointerType;

        // A byte-order mark is no part of the document.
        constexpr uint8_t byteOrderMark[] = { 0xef, 0xbb, 0xbf };

        /** Moves p past the closing text; false when it never comes. */
        bool skipPast (Pointer& p, const char* closing)
        {
            const auto at = p.indexOf (juce::CharPointer_ASCII (closing));

            if (at < 0)
                return false;

            p += at + (int) std::strlen (closing);
            return true;
        }

        /** Past a document type, whose internal subset may nest angle brackets. */
        bool skipDocumentType (Pointer& p)
        {
            int depth = 0;

            for (; ! p.isEmpty(); ++p)
            {
                if (*p == '<')
                    ++depth;
                else if (*p == '>' && --depth == 0)
                {
                    ++p;
                    return true;
                }
            }

            return false;
        }

        bool startsWith (Pointer p, const char* text)
        {
            return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (text), (int) std::strlen (text)) == 0;
        }

        /** True when no attribute value of the elements from p on passes the entity work the
            parser can take. The delimiters are ASCII, so the UTF-8 bytes are scanned as they stand. */
        bool attributeEntitiesWithinBudget (const char* p)
        {
            for (;;)
            {
                p = std::strchr (p, '<');

                if (p == nullptr)
                    return true;

                const char* skipTo = nullptr;

                if (std::strncmp (p, "<!--", 4) == 0)
                    skipTo = "-->";
                else if (std::strncmp (p, "<![CDATA[", 9) == 0)
                    skipTo = "]]>";

                if (skipTo != nullptr)
                {
                    p = std::strstr (p + 4, skipTo);

                    if (p == nullptr)
                        return true;

                    p += 3;
                    continue;
                }

                // A tag: its quoted values, up to the '>' that closes it.
                for (++p; *p != 0 && *p != '>'; ++p)
                {
                    if (*p != '"' && *p != '\'')
                        continue;

                    const auto quote = *p;
                    const auto* value = ++p;
                    juce::int64 entities = 0;

                    for (; *p != 0 && *p != quote; ++p)
                        if (*p == '&')
                            ++entities;

                    if (entities * (juce::int64) (p - value) > maxAttributeEntityWork)
                        return false;

                    if (*p == 0)
                        return true;
                }

                if (*p == 0)
                    return true;

                ++p;
            }
        }
    }

    bool isSafeToParse (const juce::String& text)
    {
        auto p = text.getCharPointer();

        for (;;)
        {
            p.incrementToEndOfWhitespace();

            if (startsWith (p, "<?"))
            {
                if (! skipPast (p, "?>"))
                    return true; // unterminated: the parser reports it
            }
            else if (startsWith (p, "<!--"))
            {
                if (! skipPast (p, "-->"))
                    return true;
            }
            else if (startsWith (p, "<!DOCTYPE"))
            {
                const auto start = p;

                if (! skipDocumentType (p))
                    return true;

                // An entity declared here is parsed where it is used, inside the document, and
                // one declared in terms of itself never ends: no document of ours declares any.
                const juce::String documentType (start, p);

                if (documentType.contains ("<?") || documentType.containsIgnoreCase ("<!ENTITY"))
                    return false;
            }
            else
            {
                break;
            }
        }

        return p.indexOf (juce::CharPointer_ASCII ("<?")) < 0 && attributeEntitiesWithinBudget (p.getAddress());
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::String& text, Kind kind)
    {
        const auto size = text.getNumBytesAsUTF8();

        if (text.isEmpty() || size > maxBytes (kind) || ! Utf8Text::isValid (text.toRawUTF8(), size) || ! isSafeToParse (text))
            return nullptr;

        return juce::parseXML (text);
    }

    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, Kind kind)
    {
        if (data == nullptr || size == 0 || size > maxBytes (kind) + sizeof (byteOrderMark))
            return nullptr;

        if (size >= sizeof (byteOrderMark) && std::memcmp (data, byteOrderMark, sizeof (byteOrderMark)) == 0)
        {
            data = static_cast<const uint8_t*> (data) + sizeof (byteOrderMark);
            size -= sizeof (byteOrderMark);
        }

        if (const auto text = Utf8Text::toString (data, size))
            return parse (*text, kind);

        return nullptr;
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::MemoryBlock& bytes, Kind kind)
    {
        return parse (bytes.getData(), bytes.getSize(), kind);
    }

    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, Kind kind)
    {
        juce::MemoryBlock bytes;

        // Measured before it is read: a file past its kind never reaches the memory.
        if (! file.existsAsFile() || file.getSize() > (juce::int64) (maxBytes (kind) + sizeof (byteOrderMark))
            || ! file.loadFileAsData (bytes))
            return nullptr;

        return parse (bytes, kind);
    }
}
