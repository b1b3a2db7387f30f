#include "files/XmlOutput.h"

#include <string>

namespace XmlOutput
{
    juce::String toText (const juce::XmlElement& element, const juce::XmlElement::TextFormat& format)
    {
        // The library writes every control but line ends in text as a reference, and no name
        // holds one (nor do the program's headers): with this mark for the library's own line
        // ends, a carriage return left raw is one of a text's.
        constexpr char lineEndMark = '\x01';
        const char lineEndMarkText[] = { lineEndMark, 0 };

        auto marked = format;

        if (format.newLineChars != nullptr)
            marked.newLineChars = lineEndMarkText;

        juce::MemoryOutputStream written;
        element.writeTo (written, marked);

        const auto* bytes = static_cast<const char*> (written.getData());
        std::string text;
        text.reserve (written.getDataSize());

        for (size_t i = 0; i < written.getDataSize(); ++i)
        {
            if (bytes[i] == '\r')
                text += "&#13;";
            else if (bytes[i] == lineEndMark)
                text += format.newLineChars;
            else
                text += bytes[i];
        }

        return juce::String::fromUTF8 (text.data(), (int) text.size());
    }
}
