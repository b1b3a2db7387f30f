#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

/** The library writes every character outside printable ASCII as a character reference, and
    so writes references that XML 1.0, and expat, refuse: to a control other than tab, line
    feed and carriage return, to a surrogate, to U+FFFE and to U+FFFF. Before expat reads a
    document holding one, each such reference becomes an escape character (U+10FFFD) followed
    by its value in hexadecimal and ';', and every escape character already in the document
    (as itself or as a reference) is written twice. Read text and attribute values are then
    turned back. No real character stands in for another, so whatever was written reads back
    exactly; both passes are linear. */
namespace XmlEscapes
{
    /** The document with those references escaped; nothing when it holds none, and then no
        text needs turning back. Comments, CDATA sections and processing instructions are
        left as they are: a reference there is only text. */
    std::optional<std::string> escaped (const char* utf8, size_t size);

    /** Appends the escaped text turned back, as UTF-8, to out. */
    void appendUnescaped (std::string& out, const char* utf8, size_t size);
}
