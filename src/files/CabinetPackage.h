#pragma once

#include "device/CabinetRecord.h"
#include "files/XmlInput.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

/** Unpacks a downloaded cabinet package (".vkcab") or cabinet information file
    (".infocab"): the impulse data goes to name + ".rmp" and the pictures to name + "F",
    "T", "B" and "C" beside it, and the package is rewritten without them (an information
    file under ".vkcab"). With an expected checksum other than empty or "0", the checksum
    result tells whether the impulse file's MD5 matches it. Every write goes through a
    temporary file renamed over its target, so a failure never loses the old file.
    False when the package could not be used; the reason, when asked for, is the logged text. */
bool unpackCabinetPackage (const juce::File& package, bool infoOnly, bool& checksumResult,
                           const juce::String& expectedChecksum, juce::String* reason = nullptr);

/** Reads a store preview package held in memory into the record. With an empty name the
    record is cleared and the result is false; on any other failure the record is untouched. */
bool readPreviewCabinet (const juce::MemoryBlock& packageBytes, const juce::String& name, CabinetRecord& record);

/** True when byte 1 is 216, byte 60 at most 128 and bytes 61 and 62 at most 1. */
bool isValidImpulseHeader (const uint8_t* header);
bool isValidImpulseHeader (const std::array<uint8_t, CabinetRecord::headerSize>& header);
/** False for a block shorter than a header. */
bool isValidImpulseHeader (const juce::MemoryBlock& header);

namespace CabinetPackage
{
    /** Size of the full 96000 Hz cabinet image a preview carries. */
    inline constexpr size_t fullImageSize = 1148376;
    /** Largest package text accepted: more is taken as a damaged stream. */
    inline constexpr size_t maxTextSize = XmlInput::maxBytes (XmlInput::Kind::package);
    /** Largest package taken from the service: compressed, a package is smaller than the text
        it holds, and a real one comes to a few megabytes. */
    inline constexpr juce::int64 maxPackageSize = (juce::int64) maxTextSize;
    /** Largest file a package unpacks beside it (its impulse, a picture): each came as hex in
        the package's text, two characters a byte. */
    inline constexpr size_t maxUnpackedSize = maxTextSize / 2;

    enum class ParseStatus
    {
        ok,
        damagedStream, // truncated, corrupt or oversized zlib stream
        noRoot         // a complete stream whose text holds no XML root
    };

    /** Inflates a whole zlib stream (RFC 1950) and parses the XML it holds. */
    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, ParseStatus& status);

    /** Reads, inflates and parses a package file; null when any step fails (a file that is
        not a regular file is not opened). */
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& package);

    /** The document as packages store it: UTF-8 with declaration, lines wrapped at 60,
        compressed as a zlib stream at the default level. */
    juce::MemoryBlock compress (const juce::XmlElement& root);

    /** The seven geometry values of a package root, 0 when absent; a back coordinate
        of 0 takes the front value. */
    std::array<int, CabinetRecord::geometrySize> readGeometry (const juce::XmlElement& root);

    /** A package date "year-month-day" at local midnight; a null time when unreadable. */
    juce::Time readDate (const juce::String& text);

    /** The picture file beside a package (or in a cabinet folder): name + letter, no extension. */
    juce::File getPictureFile (const juce::File& folder, const juce::String& name, char letter);

    /** Reads the package of the cabinet named by the file (without its extension) into the
        record, starting from what the record holds. Pictures F and B are read only when asked:
        browser lists keep C and T and leave the large ones on disk. False when the package
        cannot be read; the record is then unchanged. */
    bool readInfo (const juce::File& file, CabinetRecord& record, bool withViewPictures);
}
