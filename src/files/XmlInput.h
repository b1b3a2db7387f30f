#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one way XML from outside (files, packages, web replies) reaches the library's
    parser. The parser reads past its buffer on broken UTF-8 and never returns from a
    processing instruction inside the document, so such input is refused before it:
    the caller sees the null of a document that does not parse. */
namespace XmlInput
{
    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size);
    std::unique_ptr<juce::XmlElement> parse (const juce::MemoryBlock& bytes);
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** Null also when the file is missing or unreadable. */
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

    /** False for text with a processing instruction ("<?") after the prologue (declaration,
        comments, processing instructions and document type before the first element) or
        inside its document type, whose entities are read where the document uses them. */
    bool isSafeToParse (const juce::String& text);
}
