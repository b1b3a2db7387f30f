#pragma once

#include <juce_core/juce_core.h>

/** The one way the program writes XML. */
namespace XmlOutput
{
    /** The element as the library writes it in that format, but for a carriage return in
        text: the library writes it as it is, and XML reads it as a line feed; here it is
        written as the reference "&#13;". */
    juce::String toText (const juce::XmlElement& element, const juce::XmlElement::TextFormat& format = {});
}
