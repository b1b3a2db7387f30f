#pragma once

#include <juce_core/juce_core.h>

/** The program's own percent-encoding of query values and path segments: UTF-8 bytes,
    RFC 3986 unreserved characters ("A-Z a-z 0-9 - . _ ~") pass, every other byte is
    written as "%" and two upper-case hexadecimal digits. */
namespace UrlEncoding
{
    juce::String encode (const juce::String& text);

    /** The address text with every " " written as "%20", as downloads are requested. */
    juce::String withEncodedSpaces (const juce::String& address);

    /** A server-given name is used as a file name only when it is safe: not empty, no
        separators, not "." or "..", no control characters, no leading "~" (which the
        library takes for a path from a home folder). */
    bool isSafeFileName (const juce::String& name);

    /** The file of that name directly inside the folder; a null file when the name is not
        safe or the file would land anywhere else. */
    juce::File fileInFolder (const juce::File& folder, const juce::String& fileName);

    /** The text after the last "/" of an address's path (query and fragment left out). */
    juce::String lastPathSegment (const juce::String& address);
}
