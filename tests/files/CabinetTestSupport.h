/*
 * Builds the byte blocks and files the cabinet tests feed in: picture-like bytes, a header, an
 * image grown from that header, and packed XML. The contents depend on the arguments alone, so a
 * test can call a helper again to get the expected value.
 */
#pragma once

#include "files/CabinetPackage.h"
#include "support/LogCapture.h"

#include <juce_core/juce_core.h>


namespace CabinetTestFiles
{
    /** PNG-looking bytes, different for each tag. */
    inline juce::MemoryBlock fakePng (uint8_t tag, size_t size = 64)
    {
        juce::MemoryBlock bytes (size);
        const uint8_t signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
        bytes.copyFrom (signature, 0, sizeof (signature));

        /* Byte i is tag + 7 * i modulo 256: with tag 3, byte 8 is 3 + 56 = 59. Blocks with
           different tags differ in each byte after the signature. */
        for (size_t i = sizeof (signature); i < size; ++i)
            bytes[i] = (char) (uint8_t) (tag + i * 7);

        return bytes;
    }

    inline juce::String hex (const juce::MemoryBlock& bytes)
    {
        return juce::String::toHexString (bytes.getData(), (int) bytes.getSize(), 0);
    }

    /** A 216-byte header that passes the header check, named as given. */
    inline juce::MemoryBlock header (const juce::String& name, uint8_t sizeCode = 3, uint8_t instrument = 0)
    {
        juce::MemoryBlock bytes (CabinetRecord::headerSize, true);
        auto* data = static_cast<uint8_t*> (bytes.getData());
        data[0] = 8;
        data[1] = 216;
        /* The limit of 58 counts the terminator, so a long name is cut before it reaches the size
           code at byte 60. */
        name.copyToUTF8 (reinterpret_cast<char*> (data + 2), 58);
        data[60] = sizeCode;
        data[61] = 1;
        data[62] = instrument;
        return bytes;
    }

    /** A full 96000 Hz cabinet image with a valid header. */
    inline juce::MemoryBlock fullImage (const juce::String& name)
    {
        auto image = header (name);
        image.setSize (CabinetPackage::fullImageSize, true);

        for (size_t i = CabinetRecord::headerSize; i < image.getSize(); i += 997)
            image[i] = (char) (i & 0xff);

        return image;
    }

    inline juce::MemoryBlock compress (const juce::String& xml)
    {
        juce::MemoryOutputStream out;

        {
            /* The compressor writes its last bytes when it is destroyed, so its scope has to close
               before the block is read. */
            juce::GZIPCompressorOutputStream zipper (out);
            zipper.writeText (xml, false, false, nullptr);
        }

        return out.getMemoryBlock();
    }

    inline void writePackage (const juce::File& file, const juce::XmlElement& root)
    {
        const auto bytes = CabinetPackage::compress (root);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    inline juce::MemoryBlock readBytes (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }
}
