#include "files/XmlInput.h"

#include "files/RegularFile.h"
#include "files/Utf8Text.h"
#include "files/XmlEscapes.h"

#include <expat.h>

#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace XmlInput
{
    namespace
    {
        // A byte-order mark is no part of the document.
        constexpr uint8_t byteOrderMark[] = { 0xef, 0xbb, 0xbf };

        void refuse (juce::String* reason, const juce::String& why)
        {
            if (reason != nullptr)
                *reason = why;
        }

        // Made before any read: saying why a read ran out of memory must not need memory.
        const juce::String outOfMemory { "not enough memory to read the document" };
        const juce::String failedCallback { "an error while reading the document" };

        /** Builds the library's tree from expat's events, on the heap and without recursion.
            A child joins its parent only when the parent closes, in one pass: appending to the
            library's element one at a time walks the children it already has. */
        class TreeBuilder
        {
        public:
            TreeBuilder (XML_Parser p, bool escapesToTurnBack) : parser (p), turnBack (escapesToTurnBack)
            {
                XML_SetUserData (parser, this);
                XML_SetElementHandler (parser, startElement, endElement);
                XML_SetCharacterDataHandler (parser, characterData);
                XML_SetCdataSectionHandler (parser, startSection, endSection);
                XML_SetStartDoctypeDeclHandler (parser, startDocumentType);
                XML_SetEntityDeclHandler (parser, entityDeclaration);
                XML_SetProcessingInstructionHandler (parser, processingInstruction);
                XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
            }

            std::unique_ptr<juce::XmlElement> root;
            juce::String refusal;

            int namesMade() const { return (int) names.size(); }

            /** Why a callback could not finish its work, when one could not. */
            const juce::String* fault = nullptr;

        private:
            struct Open
            {
                std::unique_ptr<juce::XmlElement> element;
                std::vector<std::unique_ptr<juce::XmlElement>> children;
            };

            // Looked up by expat's own bytes, without a string made for each.
            struct NameHash
            {
                using is_transparent = void;
                size_t operator() (std::string_view name) const noexcept { return std::hash<std::string_view>() (name); }
            };

            XML_Parser parser;
            bool turnBack;
            std::vector<Open> open;
            int elementCount = 0, attributeCount = 0;

            // The names of this document, each made once: the library's pool is asked for a
            // name only the first time the document brings it.
            std::unordered_map<std::string, juce::Identifier, NameHash, std::equal_to<>> names;

            // The text since the last tag, as read so far, and the part of it after the last
            // CDATA section, still escaped; inSection while expat reads a section.
            std::string text, piece, value;
            bool inSection = false;

            bool stopped() const { return fault != nullptr || refusal.isNotEmpty(); }

            void stop (const juce::String& why)
            {
                if (refusal.isEmpty())
                    refusal = why;

                XML_StopParser (parser, XML_FALSE);
            }

            /** Runs a callback's work. Nothing may unwind through expat's frames: whatever
                the work throws ends the read there. */
            template <typename Work>
            static void guarded (void* userData, Work&& work)
            {
                auto& b = *static_cast<TreeBuilder*> (userData);

                if (b.stopped())
                    return;

                try
                {
                    work (b);
                }
                catch (const std::bad_alloc&)
                {
                    b.fail (outOfMemory);
                }
                catch (...)
                {
                    b.fail (failedCallback);
                }
            }

            void fail (const juce::String& why) noexcept
            {
                fault = &why;
                XML_StopParser (parser, XML_FALSE);
            }

            /** Counts an element about to be made, text elements among them. */
            bool admitElement()
            {
                if (++elementCount <= maxElements)
                    return true;

                stop ("more than " + juce::String (maxElements) + " elements");
                return false;
            }

            /** The name as the library holds it, or null when the document is refused for it:
                counted before the pool makes it. what says whose name it is. */
            const juce::Identifier* nameOf (const char* utf8, const char* what)
            {
                const std::string_view raw (utf8);

                if (const auto known = names.find (raw); known != names.end())
                    return &known->second;

                if (names.size() >= (size_t) maxNames)
                {
                    stop ("more than " + juce::String (maxNames) + " distinct names");
                    return nullptr;
                }

                const auto name = juce::String::fromUTF8 (raw.data(), (int) raw.size());

                if (! juce::XmlElement::isValidXmlName (name))
                {
                    stop (juce::String ("an ") + what + " name the program cannot hold: " + name.substring (0, 40));
                    return nullptr;
                }

                return &names.emplace (raw, juce::Identifier (name)).first->second;
            }

            /** Escapes are turned back piece by piece: a section's text is read as written. */
            void endPiece()
            {
                XmlEscapes::appendUnescaped (text, piece.data(), piece.size());
                piece.clear();
            }

            /** Text between two tags becomes one text element, unless it is only white space
                (as the library's parser reads it). */
            void endText()
            {
                endPiece();

                if (text.empty())
                    return;

                const auto content = juce::String::fromUTF8 (text.data(), (int) text.size());
                text.clear();

                if (! open.empty() && content.containsNonWhitespaceChars() && admitElement())
                    open.back().children.push_back (std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (content)));
            }

            juce::String valueOf (const char* utf8)
            {
                const auto size = std::strlen (utf8);

                if (! turnBack)
                    return juce::String::fromUTF8 (utf8, (int) size);

                value.clear();
                XmlEscapes::appendUnescaped (value, utf8, size);
                return juce::String::fromUTF8 (value.data(), (int) value.size());
            }

            static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
            {
                guarded (userData, [&] (TreeBuilder& b)
                {
                    if (b.root != nullptr)
                        return;

                    if (b.open.size() >= (size_t) maxDepth)
                        return b.stop ("elements nested deeper than " + juce::String (maxDepth));

                    b.endText();
                    const auto* tag = b.nameOf (name, "element");

                    if (tag == nullptr || ! b.admitElement())
                        return;

                    auto element = std::make_unique<juce::XmlElement> (*tag);
                    int count = 0;

                    for (auto** a = attributes; a[0] != nullptr; a += 2)
                    {
                        if (++count > maxAttributes)
                            return b.stop ("an element with more than " + juce::String (maxAttributes) + " attributes");

                        if (++b.attributeCount > maxAttributesInAll)
                            return b.stop ("more than " + juce::String (maxAttributesInAll) + " attributes");

                        const auto* attributeName = b.nameOf (a[0], "attribute");

                        if (attributeName == nullptr)
                            return;

                        element->setAttribute (*attributeName, b.valueOf (a[1]));
                    }

                    b.open.push_back ({ std::move (element), {} });
                });
            }

            static void XMLCALL endElement (void* userData, const XML_Char*)
            {
                guarded (userData, [] (TreeBuilder& b)
                {
                    // Expat may still end an empty element whose start was refused.
                    if (b.open.empty())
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
                });
            }

            static void XMLCALL characterData (void* userData, const XML_Char* data, int length)
            {
                guarded (userData, [&] (TreeBuilder& b)
                {
                    if (! b.open.empty())
                        (b.turnBack && ! b.inSection ? b.piece : b.text).append (data, (size_t) length);
                });
            }

            static void XMLCALL startSection (void* userData)
            {
                guarded (userData, [] (TreeBuilder& b)
                {
                    b.endPiece();
                    b.inSection = true;
                });
            }

            static void XMLCALL endSection (void* userData)
            {
                guarded (userData, [] (TreeBuilder& b) { b.inSection = false; });
            }

            // Before the root an instruction is skipped; inside it none of ours has one, and
            // refusing it keeps what these readers have always refused.
            static void XMLCALL processingInstruction (void* userData, const XML_Char*, const XML_Char*)
            {
                guarded (userData, [] (TreeBuilder& b)
                {
                    if (! b.open.empty())
                        b.stop ("a processing instruction inside the document");
                });
            }

            // No document of ours has a document type: it is where entities are declared and
            // external files named.
            static void XMLCALL startDocumentType (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
            {
                guarded (userData, [] (TreeBuilder& b) { b.stop ("a document type"); });
            }

            static void XMLCALL entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int,
                                                   const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
            {
                guarded (userData, [] (TreeBuilder& b) { b.stop ("an entity declaration"); });
            }
        };

        struct ParserFree
        {
            void operator() (XML_Parser parser) const { XML_ParserFree (parser); }
        };

        using OwnedParser = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserFree>;

        /** Names documents brought since the library's pool of names was last cleaned up. The
            pool lets a name go only at a clean-up, at most every 30 seconds, and each new name
            moves all those it holds: documents read one after another, each within maxNames
            (a folder of packages), would make reading quadratic again. Cleaned up here before
            a read once the documents since brought maxNames, it holds the names of the trees
            still in use and a few thousand more. */
        std::atomic<int> namesSinceCleanUp { 0 };

        void cleanUpNamesWhenDue()
        {
            if (namesSinceCleanUp.load() >= maxNames && namesSinceCleanUp.exchange (0) >= maxNames)
                juce::StringPool::getGlobalPool().garbageCollect();
        }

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
            const OwnedParser parser (XML_ParserCreate ("UTF-8"));

            if (parser == nullptr)
            {
                refuse (reason, outOfMemory);
                return nullptr;
            }

            const auto escaped = XmlEscapes::escaped (data, size);

            if (escaped.has_value())
            {
                data = escaped->data();
                size = escaped->size();
            }

            cleanUpNamesWhenDue();
            TreeBuilder builder (parser.get(), escaped.has_value());
            const auto status = XML_Parse (parser.get(), data, (int) size, XML_TRUE);
            namesSinceCleanUp += builder.namesMade();

            if (builder.fault != nullptr || XML_GetErrorCode (parser.get()) == XML_ERROR_NO_MEMORY)
                refuse (reason, builder.fault != nullptr ? *builder.fault : outOfMemory);
            else if (builder.refusal.isNotEmpty())
                refuse (reason, builder.refusal);
            else if (builder.root != nullptr)
                return std::move (builder.root);
            else if (status == XML_STATUS_ERROR)
                refuse (reason, juce::String (XML_ErrorString (XML_GetErrorCode (parser.get())))
                                    + " at line " + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser.get()))
                                    + ", column " + juce::String ((juce::int64) XML_GetCurrentColumnNumber (parser.get())));
            else
                refuse (reason, "no root element");

            return nullptr;
        }

        /** A read that runs out of memory ends with that reason. */
        template <typename Read>
        std::unique_ptr<juce::XmlElement> guardedRead (juce::String* reason, Read&& read)
        {
            try
            {
                return read();
            }
            catch (const std::bad_alloc&)
            {
                refuse (reason, outOfMemory);
                return nullptr;
            }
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

        return guardedRead (reason, [&] { return parseUtf8 (static_cast<const char*> (data), size, reason); });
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

        return guardedRead (reason, [&]() -> std::unique_ptr<juce::XmlElement>
        {
            juce::MemoryBlock bytes;
            juce::String why;

            if (! RegularFile::read (file, bytes, maxBytes (kind) + sizeof (byteOrderMark), &why))
            {
                refuse (reason, why);
                return nullptr;
            }

            return parse (bytes, kind, reason);
        });
    }
}
