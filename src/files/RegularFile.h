#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>

#include <memory>

/** How the program opens a file it did not just write, to read it: only a regular file (or a
    link to one) is read. A named pipe where a file is expected blocks its reader for good,
    and a device may never end; either is refused with its reason and one log line. The file
    is looked at before it is opened (opening a device may act on it), opened without waiting
    and looked at again once open, so a name swapped for a pipe in between cannot block. */
namespace RegularFile
{
    /** The file open for reading, or null when it is missing, cannot be opened or is not a
        regular file; reason, when given, says which. */
    std::unique_ptr<juce::InputStream> open (const juce::File& file, juce::String* reason = nullptr);

    /** As above; when the file opens, info is what the open file said of itself: it describes
        the very file the stream reads, not whatever had the name a moment before. */
    std::unique_ptr<juce::InputStream> open (const juce::File& file, struct stat& info, juce::String* reason = nullptr);

    /** The whole file into bytes, when it is a regular file of at most maxBytes. Otherwise
        false, bytes empty and reason (when given) set, as open() gives it or "larger than
        maxBytes bytes". */
    bool read (const juce::File& file, juce::MemoryBlock& bytes, size_t maxBytes, juce::String* reason = nullptr);

    /** For a listing, from what stat said of the entry: false, with a log line, for anything
        that is neither a regular file nor a folder. */
    bool isListable (const juce::File& entry, const struct stat& info);

    /** As above, for an entry the library listed: true also when it cannot be looked at (it
        is then refused when read). */
    bool isListable (const juce::File& entry);
}
