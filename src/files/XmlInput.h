#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one way XML from outside (files, packages, web replies) becomes an element tree.
    Expat reads it, without recursion and with its own limits on amplification; the tree is
    built from its events here. The library's own parser is never given outside text: it
    recurses once per element and per entity, reads files an external document type names
    and reads past its buffer on broken UTF-8.
    Refused, as the null of a document that does not parse, with the reason when asked:
    a document larger than its kind can hold, text that is not UTF-8, any document type (no
    document of ours has one, and entities are declared only there), nesting deeper than
    maxDepth, an element with more than maxAttributes attributes, more than maxElements
    elements or maxAttributesInAll attributes, more than maxNames distinct names, a processing
    instruction inside the root element, and whatever is not well-formed up to the end of the
    root element (what follows the root is not read). A read that runs out of memory ends
    with that reason.
    What the library writes reads back as it was written: the references it writes to
    characters that XML itself refuses (controls, surrogates, U+FFFE, U+FFFF) are taken too. */
namespace XmlInput
{
    /** What a document is, which bounds its size. */
    enum class Kind
    {
        preset,         // a preset file: a few kilobytes
        configuration,  // the program's configuration
        account,        // the store account file
        serviceReply,   // an answer of the web service: update list, store lists
        package         // the text of a cabinet package, with its impulse and pictures in hex
    };

    /** The largest document of a kind, in bytes of UTF-8. */
    constexpr size_t maxBytes (Kind kind)
    {
        switch (kind)
        {
            case Kind::preset:        return (size_t) 256 * 1024;
            case Kind::configuration: return (size_t) 1024 * 1024;
            case Kind::account:       return (size_t) 1024 * 1024;
            case Kind::serviceReply:  return (size_t) 4 * 1024 * 1024;
            case Kind::package:       return (size_t) 64 * 1024 * 1024;
        }

        return 0;
    }

    /** Elements open at once: our documents nest four or five deep, a stack takes thousands. */
    constexpr int maxDepth = 256;

    /** Attributes of one element: ours carry a dozen at most, and adding one to the library's
        element walks those it already has. */
    constexpr int maxAttributes = 256;

    /** Elements of one document, text elements among them: the store's lists of a 500-cabinet
        category make about 1,000, a package or a configuration a few dozen, while a package
        inflated to its size in empty elements would make 16 million. */
    constexpr int maxElements = 100000;

    /** Attributes of one document: a store list of 500 cabinets carries about 4,500, while a
        package inflated to its size in elements of maxAttributes each would carry 6 million. */
    constexpr int maxAttributesInAll = 1000000;

    /** Distinct element and attribute names of one document: a preset uses about 50, the update
        list about 30. The library keeps every name in one sorted pool for the whole process, and
        each new one moves all those after it: 100,000 distinct names took many seconds to read.
        A document that brings more is refused before any name past the bound is made. */
    constexpr int maxNames = 5000;

    /** reason, when given, is emptied, and set to why a document is refused. */
    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, Kind kind, juce::String* reason = nullptr);
    std::unique_ptr<juce::XmlElement> parse (const juce::MemoryBlock& bytes, Kind kind, juce::String* reason = nullptr);
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text, Kind kind, juce::String* reason = nullptr);

    /** Null also when the file is missing, unreadable, larger than its kind or not a regular
        file (read through RegularFile). */
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, Kind kind, juce::String* reason = nullptr);
}
