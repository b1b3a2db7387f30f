#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Every folder the program lists goes through here. The names are read as the system
    gives them: one that is not valid UTF-8 would overflow the library's own directory
    iterator, so it is left out and logged instead. So is an entry that is neither a regular
    file nor a folder (a named pipe, a device, a socket): nothing the program lists is read
    only to block. */
namespace FolderListing
{
    struct Entry
    {
        juce::File file;
        bool isFolder = false;
        bool isHidden = false;
    };

    /** The folder's entries (not "." and ".."), in the order the system lists them.
        whatToLookFor takes juce::File's findFiles, findDirectories and ignoreHiddenFiles;
        the pattern matches names as the library's listing does: one wildcard ignoring
        letter case, several ("*.a;*.b") letter for letter. A folder that cannot be read
        lists nothing. */
    std::vector<Entry> list (const juce::File& folder, int whatToLookFor, const juce::String& pattern = "*");

    /** The files of list(). */
    juce::Array<juce::File> findChildFiles (const juce::File& folder, int whatToLookFor,
                                            const juce::String& pattern = "*");
}
