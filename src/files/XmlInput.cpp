#include "files/XmlInput.h"

#include "files/Utf8Text.h"

#include <expat.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace XmlInput
{
    namespace
    {
        // A byte-order mark is no part of the document.
        constexpr uint8_t byteOrderMark[] = { 0xef, 0xbb, 0xbf };

        /** The library writes a control character other than tab, line feed and carriage
            return as a character reference, which XML 1.0, and so expat, refuses. Such a
            reference is read as one to a private-use character of its own, and that character
            is turned back into the control once read. */
        constexpr juce::juce_wchar controlStandIn = 0xf0000;

        bool isControlOutsideXml (juce::uint32 c)
        {
            return (c >= 1 && c <= 8) || c == 11 || c == 12 || (c >= 14 && c <= 31);
        }

        /** The text with each reference to such a control moved to its stand-in; nothing when
            it has none. One reference becomes another: no markup is made or hidden. */
        std::optional<std::string> withControlReferencesMoved (const char* data, size_t size)
        {
            std::string moved;
            size_t copied = 0;

            for (size_t i = 0; i < size; ++i)
            {
                if (data[i] != '&' || i + 1 >= size || data[i + 1] != '#')
                    continue;

                auto p = i + 2;
                const bool hex = p < size && data[p] == 'x';
                p += hex ? 1 : 0;
                juce::uint32 value = 0;
                int digits = 0;

                for (; p < size && digits < 8; ++p, ++digits)
                {
                    const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) data[p]);

                    if (digit < 0 || (! hex && digit > 9))
                        break;

                    value = value * (hex ? 16u : 10u) + (juce::uint32) digit;
                }

                if (digits == 0 || p >= size || data[p] != ';' || ! isControlOutsideXml (value))
                    continue;

                moved.append (data + copied, i - copied);
                moved += "&#" + std::to_string (controlStandIn + value) + ";";
                copied = p + 1;
                i = p;
            }

            if (copied == 0)
                return std::nullopt;

            moved.append (data + copied, size - copied);
            return moved;
        }

        juce::String withControlsBack (const juce::String& text)
        {
            juce::String result;
            auto p = text.getCharPointer();
            bool any = false;

            for (auto t = p; ! t.isEmpty(); ++t)
                any = any || (*t > controlStandIn && *t < controlStandIn + 32);

            if (! any)
                return text;

            for (; ! p.isEmpty(); ++p)
            {
                const auto c = *p;
                result << (c > controlStandIn && c < controlStandIn + 32 && isControlOutsideXml ((juce::uint32) (c - controlStandIn))
                               ? (juce::juce_wchar) (c - controlStandIn) : c);
            }

            return result;
        }

        void refuse (juce::String* reason, const juce::String& why)
        {
            if (reason != nullptr)
                *reason = why;
        }

        /** Builds the library's tree from expat's events, on the heap and without recursion.
            A child joins its parent only when the parent closes, in one pass: appending to the
            library's element one at a time walks the children it already has. */
        class TreeBuilder
        {
        public:
            TreeBuilder (XML_Parser p, bool controlsMoved) : parser (p), restoreControls (controlsMoved)
            {
                XML_SetUserData (parser, this);
                XML_SetElementHandler (parser, startElement, endElement);
                XML_SetCharacterDataHandler (parser, characterData);
                XML_SetStartDoctypeDeclHandler (parser, startDocumentType);
                XML_SetEntityDeclHandler (parser, entityDeclaration);
                XML_SetProcessingInstructionHandler (parser, processingInstruction);
                XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
            }

            std::unique_ptr<juce::XmlElement> root;
            juce::String refusal;

        private:
            struct Open
            {
                std::unique_ptr<juce::XmlElement> element;
                std::vector<std::unique_ptr<juce::XmlElement>> children;
            };

            XML_Parser parser;
            bool restoreControls;
            std::vector<Open> open;
            std::string text;

            void stop (const juce::String& why)
            {
                if (refusal.isEmpty())
                    refusal = why;

                XML_StopParser (parser, XML_FALSE);
            }

            /** Text between two tags becomes one text element, unless it is only white space
                (as the library's parser reads it). */
            void endText()
            {
                if (text.empty())
                    return;

                const auto content = textOf (text.data(), text.size());
                text.clear();

                if (! open.empty() && content.containsNonWhitespaceChars())
                    open.back().children.push_back (std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (content)));
            }

            juce::String textOf (const char* utf8, size_t size) const
            {
                const auto content = juce::String::fromUTF8 (utf8, (int) size);
                return restoreControls ? withControlsBack (content) : content;
            }

            static TreeBuilder& of (void* userData) { return *static_cast<TreeBuilder*> (userData); }

            static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
            {
                auto& b = of (userData);

                if (b.refusal.isNotEmpty() || b.root != nullptr)
                    return;

                if (b.open.size() >= (size_t) maxDepth)
                    return b.stop ("elements nested deeper than " + juce::String (maxDepth));

                b.endText();
                const auto tag = juce::String::fromUTF8 (name);

                if (! juce::XmlElement::isValidXmlName (tag))
                    return b.stop ("an element name the program cannot hold: " + tag.substring (0, 40));

                auto element = std::make_unique<juce::XmlElement> (tag);
                int count = 0;

                for (auto** a = attributes; a[0] != nullptr; a += 2)
                {
                    if (++count > maxAttributes)
                        return b.stop ("an element with more than " + juce::String (maxAttributes) + " attributes");

                    const auto attributeName = juce::String::fromUTF8 (a[0]);

                    if (! juce::XmlElement::isValidXmlName (attributeName))
                        return b.stop ("an attribute name the program cannot hold: " + attributeName.substring (0, 40));

                    element->setAttribute (juce::Identifier (attributeName), b.textOf (a[1], std::strlen (a[1])));
                }

                b.open.push_back ({ std::move (element), {} });
            }

            static void XMLCALL endElement (void* userData, const XML_Char*)
            {
                auto& b = of (userData);

                // Expat may still end an empty element whose start was refused.
                if (b.refusal.isNotEmpty() || b.open.empty())
                    return;

                b.endText();

                auto closed = std::move (b.open.back());
                b.open.pop_back();

                for (auto child = closed.children.rbegin(); child != closed.children.rend(); ++child)
                    closed.element->prependChildElement (child->release());

                if (! b.open.empty())
                {
                    b.open.back().children.push_back (std::move (closed.element));
                    return;
                }

                // What follows the root is not read, as the library's parser never did.
                b.root = std::move (closed.element);
                XML_StopParser (b.parser, XML_FALSE);
            }

            static void XMLCALL characterData (void* userData, const XML_Char* data, int length)
            {
                auto& b = of (userData);

                if (! b.open.empty())
                    b.text.append (data, (size_t) length);
            }

            // Before the root an instruction is skipped; inside it none of ours has one, and
            // refusing it keeps what these readers have always refused.
            static void XMLCALL processingInstruction (void* userData, const XML_Char*, const XML_Char*)
            {
                auto& b = of (userData);

                if (! b.open.empty())
                    b.stop ("a processing instruction inside the document");
            }

            // No document of ours has a document type: it is where entities are declared and
            // external files named.
            static void XMLCALL startDocumentType (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
            {
                of (userData).stop ("a document type");
            }

            static void XMLCALL entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int,
                                                   const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
            {
                of (userData).stop ("an entity declaration");
            }
        };

        bool isXmlSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

        std::unique_ptr<juce::XmlElement> parseUtf8 (const char* data, size_t size, juce::String* reason)
        {
            // A declaration after white space is what the library's parser took, and expat does not.
            while (size > 0 && isXmlSpace (*data))
            {
                ++data;
                --size;
            }

            if (size == 0)
            {
                refuse (reason, "no XML");
                return nullptr;
            }

            // The encoding is UTF-8 whatever the document declares: the text was checked as such.
            const auto parser = XML_ParserCreate ("UTF-8");

            if (parser == nullptr)
            {
                refuse (reason, "no memory for the XML reader");
                return nullptr;
            }

            std::unique_ptr<juce::XmlElement> root;
            const auto moved = withControlReferencesMoved (data, size);

            if (moved.has_value())
            {
                data = moved->data();
                size = moved->size();
            }

            {
                TreeBuilder builder (parser, moved.has_value());
                const auto status = XML_Parse (parser, data, (int) size, XML_TRUE);

                if (builder.root != nullptr && builder.refusal.isEmpty())
                    root = std::move (builder.root);
                else if (builder.refusal.isNotEmpty())
                    refuse (reason, builder.refusal);
                else if (status == XML_STATUS_ERROR)
                    refuse (reason, juce::String (XML_ErrorString (XML_GetErrorCode (parser)))
                                        + " at line " + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser))
                                        + ", column " + juce::String ((juce::int64) XML_GetCurrentColumnNumber (parser)));
                else
                    refuse (reason, "no root element");
            }

            XML_ParserFree (parser);
            return root;
        }
    }

    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, Kind kind, juce::String* reason)
    {
        if (reason != nullptr)
            reason->clear();

        if (data == nullptr || size == 0)
        {
            refuse (reason, "empty");
            return nullptr;
        }

        if (size >= sizeof (byteOrderMark) && std::memcmp (data, byteOrderMark, sizeof (byteOrderMark)) == 0)
        {
            data = static_cast<const uint8_t*> (data) + sizeof (byteOrderMark);
            size -= sizeof (byteOrderMark);
        }

        if (size > maxBytes (kind))
        {
            refuse (reason, "larger than " + juce::String ((juce::int64) maxBytes (kind)) + " bytes");
            return nullptr;
        }

        if (! Utf8Text::isValid (data, size))
        {
            refuse (reason, "not UTF-8");
            return nullptr;
        }

        return parseUtf8 (static_cast<const char*> (data), size, reason);
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::String& text, Kind kind, juce::String* reason)
    {
        const auto* utf8 = text.toRawUTF8();
        return parse (utf8, std::strlen (utf8), kind, reason);
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::MemoryBlock& bytes, Kind kind, juce::String* reason)
    {
        return parse (bytes.getData(), bytes.getSize(), kind, reason);
    }

    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, Kind kind, juce::String* reason)
    {
        if (reason != nullptr)
            reason->clear();

        if (! file.existsAsFile())
        {
            refuse (reason, "no such file");
            return nullptr;
        }

        // Measured before it is read: a file past its kind never reaches the memory.
        if (file.getSize() > (juce::int64) (maxBytes (kind) + sizeof (byteOrderMark)))
        {
            refuse (reason, "larger than " + juce::String ((juce::int64) maxBytes (kind)) + " bytes");
            return nullptr;
        }

        juce::MemoryBlock bytes;

        if (! file.loadFileAsData (bytes))
        {
            refuse (reason, "unreadable");
            return nullptr;
        }

        return parse (bytes, kind, reason);
    }
}
