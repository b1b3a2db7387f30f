#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one way XML from outside (files, packages, web replies) reaches the library's
    parser. The parser reads past its buffer on broken UTF-8, never returns from a processing
    instruction inside the document, expands an entity of the document type declared in terms
    of itself until its stack overflows and takes time growing with the square of an attribute
    value dense with character entities,
    so such input is refused before it, as is a document larger than its kind can hold: the
    caller sees the null of a document that does not parse. */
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

    /** The parser copies an attribute's value again for every character entity in it: the
        work grows with their number times the value's length. A value past this (a few
        milliseconds of parsing) is refused; the program's own documents stay well below it:
        a name of a thousand characters it writes entirely in entities comes to 3 * 10^7. */
    constexpr juce::int64 maxAttributeEntityWork = (juce::int64) 1 << 27;

    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, Kind kind);
    std::unique_ptr<juce::XmlElement> parse (const juce::MemoryBlock& bytes, Kind kind);
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text, Kind kind);

    /** Null also when the file is missing, unreadable or larger than its kind. */
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, Kind kind);

    /** False for text with a processing instruction ("<?") after the prologue (declaration,
        comments, processing instructions and document type before the first element), for
        a document type that declares entities or holds an instruction, and for an attribute
        value past maxAttributeEntityWork. */
    bool isSafeToParse (const juce::String& text);
}
