/*
 * Encodes text for web addresses and checks names before they become files. fileInFolder builds on
 * isSafeFileName and then confirms where the path ends up. The functions keep no state.
 */
#include "web/UrlEncoding.h"

namespace UrlEncoding
{
    namespace
    {
        bool isUnreserved (juce::uint8 c)
        {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                   || c == '-' || c == '.' || c == '_' || c == '~';
        }
    }

    juce::String encode (const juce::String& text)
    {
        constexpr const char* hexDigits = "0123456789ABCDEF";
        const auto utf8 = text.toStdString();
        std::string out;
        out.reserve (utf8.size() * 3);

        for (const auto ch : utf8)
        {
            // A plain char may be signed; without the cast, bytes from 128 up could give negative
            // indexes into hexDigits. The byte 0xC3 becomes "%C3".
            const auto c = (juce::uint8) ch;

            if (isUnreserved (c))
            {
                out += (char) c;
            }
            else
            {
                out += '%';
                out += hexDigits[c >> 4];
                out += hexDigits[c & 15];
            }
        }

        return juce::String (out);
    }

    juce::String withEncodedSpaces (const juce::String& address)
    {
        // Other characters stay as they are, so an address that already holds "%20" is not encoded
        // twice.
        return address.replace (" ", "%20");
    }

    bool isSafeFileName (const juce::String& name)
    {
        if (name.isEmpty() || name == "." || name == ".." || name.startsWithChar ('~'))
            return false;

        for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (c < 32 || c == 127 || c == '/' || c == '\\')
                return false;
        }

        return true;
    }

    juce::File fileInFolder (const juce::File& folder, const juce::String& fileName)
    {
        if (folder == juce::File() || ! isSafeFileName (fileName))
            return {};

        const auto file = folder.getChildFile (fileName);
        // Checks the resolved path as well as the name: the file's parent must be the folder
        // itself.
        return file.getParentDirectory() == folder ? file : juce::File();
    }

    juce::String lastPathSegment (const juce::String& address)
    {
        // The query is cut off first, so a "/" inside it is not taken for the path's last one:
        // "/a/b.zip?x=c/d" gives "b.zip".
        auto path = address.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
        return path.fromLastOccurrenceOf ("/", false, false);
    }
}
