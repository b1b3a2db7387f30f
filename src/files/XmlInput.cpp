#include "files/XmlInput.h"

#include "files/Utf8Text.h"

#include <cstring>

namespace XmlInput
{
    namespace
    {
        using Pointer = juce::String::CharPointerType;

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

                // An entity declared here is parsed where it is used, inside the document.
                if (juce::String (start, p).contains ("<?"))
                    return false;
            }
            else
            {
                break;
            }
        }

        return p.indexOf (juce::CharPointer_ASCII ("<?")) < 0;
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        if (text.isEmpty() || ! Utf8Text::isValid (text.toRawUTF8(), text.getNumBytesAsUTF8()) || ! isSafeToParse (text))
            return nullptr;

        return juce::parseXML (text);
    }

    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size)
    {
        if (data == nullptr || size == 0)
            return nullptr;

        // A byte-order mark is no part of the document.
        constexpr uint8_t byteOrderMark[] = { 0xef, 0xbb, 0xbf };

        if (size >= sizeof (byteOrderMark) && std::memcmp (data, byteOrderMark, sizeof (byteOrderMark)) == 0)
        {
            data = static_cast<const uint8_t*> (data) + sizeof (byteOrderMark);
            size -= sizeof (byteOrderMark);
        }

        if (const auto text = Utf8Text::toString (data, size))
            return parse (*text);

        return nullptr;
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::MemoryBlock& bytes)
    {
        return parse (bytes.getData(), bytes.getSize());
    }

    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
    {
        juce::MemoryBlock bytes;

        if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
            return nullptr;

        return parse (bytes);
    }
}
