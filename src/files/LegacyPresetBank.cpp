/*
 * Reads older preset files into one byte image and converts its first record to the current
 * values. readLegacyPresetFile() picks a reader by extension; the reader places the file's bytes
 * or integers at fixed offsets in the image, and only then does convertLegacyValues() pick the
 * values out through sourceOffsets. Byte 1 of the image steers the later steps: it decides how
 * long a name may be and whether the fields are read two bytes further on. ByteSource supplies
 * zeros after the end of a file, so the readers need no end checks of their own.
 */
#include "files/LegacyPresetBank.h"

#include "device/NameTables.h"
#include "device/Notifier.h"
#include "files/RegularFile.h"

namespace
{
    constexpr int versionByte = 1;
    constexpr int nameOffset = 19;
    constexpr int shiftedVersionAbove = 3;
    constexpr int valueShift = 2;
    constexpr int shortNameVersionBelow = 2;
    constexpr int shortNameLength = 32;
    constexpr int longNameLength = 256;
    constexpr int levelOffset = 300;
    constexpr int maxLevel = 95;
    constexpr int ampModelByte = 11;
    constexpr int version1Size = 145;
    constexpr int version2Size = 1617;
    constexpr int minimumIntegerFileSize = 50;

    /** Source offset of values 0 to 24 before the shift; -1 for values not taken from the file. */
    constexpr int sourceOffsets[] = { 10, 11, 12, 13, 14, 15, 302, 272, -1, -1, -1, -1, -1,
                                      273, 274, 275, 276, 282, 283, 284, 285, 286, 287, 288, 300 };

    // How one integer of a ".preset" or ".pzr" file is stored.
    constexpr int skip = -1;
    constexpr int mode = -2;
    // Lies above every offset in the layouts, so it can be combined with one and masked off again.
    constexpr int inverted = 0x10000;

    constexpr int presetExtLayout[] = {
        skip, skip, 274, 275, 276, 277, inverted | 278, 280, 281, skip, 292, 293, 295, 296, 297, 298, 299, 300,
        inverted | 304, inverted | 305, 301, 302, 306, 279, mode, inverted | 291, inverted | 294,
        286, 287, 288, 289, 290, inverted | 282, 283,
    };

    constexpr int pzrLayout[] = {
        274, 275, 276, 277, inverted | 278, 279, 280, 281, mode, 286, 287, 288, 289, 290, inverted | 291,
        292, 293, inverted | 294, 295, 296, 297, 298, 299, 301, 302, 303, inverted | 304, inverted | 305, 306,
        inverted | 12, 13, 14, 15, 16, 17, inverted | 282, 283,
    };

    void cannotRead (const juce::File& file)
    {
        getNotifier().showMessage ("Preset", "Cannot read file: " + file.getFullPathName());
    }

    /** Reads bytes one at a time; past the end of the file every read gives 0. */
    struct ByteSource
    {
        explicit ByteSource (juce::InputStream& s) : stream (s) {}

        uint8_t next()
        {
            uint8_t b = 0;
            return stream.read (&b, 1) == 1 ? b : 0;
        }

        int nextInt()
        {
            // Assembled lowest byte first, whatever the byte order of the host.
            uint32_t v = 0;

            for (int i = 0; i < 4; ++i)
                v |= (uint32_t) next() << (8 * i);

            return (int) v;
        }

        void into (LegacyPresetBank& bank, int first, int last)
        {
            for (int i = first; i <= last; ++i)
                bank.byteAt (i) = next();
        }

        juce::InputStream& stream;
    };

    void fill (LegacyPresetBank& bank, int first, int last, uint8_t value)
    {
        for (int i = first; i <= last; ++i)
            bank.byteAt (i) = value;
    }

    void storeIntegers (LegacyPresetBank& bank, ByteSource& source, int base, const int* layout, int count)
    {
        for (int k = 0; k < count; ++k)
        {
            // Read before the entry is examined, because skipped integers take up four bytes in
            // the file as well.
            const int value = source.nextInt();
            const int entry = layout[k];
            const auto low = (uint8_t) (value & 0xff);

            if (entry == skip)
                continue;

            // skip and mode are negative, so they have the inverted bit set too and must be tested
            // before it.
            if (entry == mode)
            {
                // Splits one number over two bytes: 3 gives 1 and 2, 0 gives 0 and 0, and a low
                // byte of 200, negative when signed, is kept as 200 beside a 0.
                const auto signedLow = (int8_t) low;
                bank.byteAt (base + 284) = signedLow > 0 ? 1 : low;
                bank.byteAt (base + 285) = signedLow > 0 ? (uint8_t) (signedLow - 1) : 0;
            }
            else if ((entry & inverted) != 0)
            {
                bank.byteAt (base + (entry & ~inverted)) = value == 0 ? 1 : 0;
            }
            else
            {
                bank.byteAt (base + entry) = low;
            }
        }
    }

    /** Name bytes, then the cleared areas every record of these forms starts with. */
    void beginIntegerRecord (LegacyPresetBank& bank, ByteSource& source, int base)
    {
        source.into (bank, base + nameOffset, base + nameOffset + 9);
        // The zero at byte 29 ends a name that fills all ten bytes. Byte 274 is cleared as well,
        // so storeIntegers() must come later.
        fill (bank, base + 29, base + 274, 0);
    }

    void clearIntegerRecordTail (LegacyPresetBank& bank, int base)
    {
        fill (bank, base + 307, base + 309, 0);
        bank.byteAt (base + 310) = 1;
        // Reaches 13 bytes into the next record (1322 to 1334 for base 0), so records must be
        // built in ascending order.
        fill (bank, base + 311, base + 1334, 0);
    }

    std::unique_ptr<juce::InputStream> openIntegerFile (const juce::File& file)
    {
        auto stream = RegularFile::open (file);

        // 50 bytes are enough to be accepted, though a full .preset record takes 146 (10 name
        // bytes and 34 integers); missing integers read as 0.
        if (stream == nullptr || stream->getTotalLength() < minimumIntegerFileSize)
        {
            cannotRead (file);
            return nullptr;
        }

        return stream;
    }

    /** Versions 1 and 2 numbered the power amps differently. */
    void convertAmpModel (LegacyPresetBank& bank)
    {
        const int stored = (int8_t) bank.byteAt (ampModelByte);

        // Stops at the first match, so a converted number is not looked up again; a number without
        // a row stays as stored.
        for (const auto& model : powerAmpModels)
        {
            if (model.legacyIndex == stored)
            {
                bank.byteAt (ampModelByte) = (uint8_t) model.index;
                return;
            }
        }
    }

    // Above version 3 the first record's fields lie two bytes further on: offset 272 is read at
    // 274. The .preset and .pzr readers set version 4 to get this shift, and their layouts list
    // the shifted places.
    int shiftOf (const LegacyPresetBank& bank)
    {
        return (int8_t) bank.byteAt (versionByte) > shiftedVersionAbove ? valueShift : 0;
    }
}

LegacyPresetBank::LegacyPresetBank() : image ((size_t) imageSize + 16, 0)
{
    // The tail covers the clearing of the last record's bytes past 1,321.
}

juce::String LegacyPresetBank::getName() const
{
    const int limit = (int8_t) byteAt (versionByte) < shortNameVersionBelow ? shortNameLength : longNameLength;
    juce::String name;

    for (int i = 0; i < limit; ++i)
    {
        const auto c = byteAt (nameOffset + i);

        if (c == 0)
            break;

        name += juce::String::charToString ((juce::juce_wchar) c);
    }

    return name;
}

int LegacyPresetBank::getValue (int index) const
{
    if (index < 0 || index >= presetValueCount)
        return 0;

    const auto& valueLimits = presetValueTable[(size_t) index];
    return juce::jlimit (valueLimits.minimum, valueLimits.maximum, converted[(size_t) index]);
}

int readLegacyByte (const LegacyPresetBank& bank, int offset)
{
    const int value = (int8_t) bank.byteAt (offset + shiftOf (bank));

    if (offset == levelOffset)
        return value > maxLevel ? maxLevel : 0;

    return value;
}

void convertLegacyValues (LegacyPresetBank& bank)
{
    auto* values = bank.getConvertedValues();

    for (int i = 0; i < presetValueCount; ++i)
    {
        const int defaultValue = presetValueTable[(size_t) i].defaultValue;

        if (i >= (int) std::size (sourceOffsets) || sourceOffsets[i] < 0)
        {
            // Values 8 to 12, marked -1, become 0, while those past the end of the table take
            // their defaults.
            values[i] = i >= 25 ? defaultValue : 0;
            continue;
        }

        const int b = readLegacyByte (bank, sourceOffsets[i]);
        // Bytes from 128 up read as negative and give the default.
        values[i] = b < 0 ? defaultValue : b;
    }
}

bool readBinaryCvnFile (LegacyPresetBank& bank, const juce::File& file)
{
    auto stream = RegularFile::open (file);

    if (stream == nullptr)
    {
        cannotRead (file);
        return false;
    }

    ByteSource source (*stream);
    const auto size = stream->getTotalLength();
    bank.byteAt (0) = source.next();
    bank.byteAt (1) = source.next();

    switch (bank.byteAt (1))
    {
        case 1:
        {
            if (size != version1Size)
            {
                cannotRead (file);
                return false;
            }

            // After the two opening bytes 143 remain: 39 fill byte 0 and bytes 10 to 47, and 104
            // fill 272 to 375. ByteSource gives 0 for the rest, the second record included.
            for (int base = 0; base <= LegacyPresetBank::recordSize; base += LegacyPresetBank::recordSize)
            {
                bank.byteAt (base) = source.next();
                source.into (bank, base + 10, base + 15);
                source.into (bank, base + 16, base + 47);
                source.into (bank, base + 272, base + 1321);

                if (base == 0)
                {
                    // The switch has already used the version, so byte 1 can be replaced;
                    // getName() and shiftOf() later see the copied value.
                    bank.byteAt (1) = bank.byteAt (299);
                    bank.byteAt (2) = bank.byteAt (300);
                }
            }

            convertAmpModel (bank);
            return true;
        }

        case 2:
            if (size != version2Size)
            {
                cannotRead (file);
                return false;
            }

            bank.byteAt (0) = source.next();
            // Runs 293 bytes into the second record. With the three bytes read before, 1608 of the
            // file's 1617 are used.
            source.into (bank, 10, 1614);
            convertAmpModel (bank);
            return true;

        case 3:
        {
            // Overwrites the two bytes read above: byte 1 now comes from the file's fourth byte,
            // and byte 3, the record count, from its sixth.
            source.into (bank, 0, 9);
            const int count = (int8_t) bank.byteAt (3);

            // The image holds 100 records; a count it cannot hold refuses the file.
            if (count < 1 || count > LegacyPresetBank::recordCount)
            {
                cannotRead (file);
                return false;
            }

            source.into (bank, 10, count * LegacyPresetBank::recordSize - 1);
            return true;
        }

        // Unlike the refusals above, an unknown version shows no message.
        default:
            return false;
    }
}

bool readPresetExtFile (LegacyPresetBank& bank, const juce::File& file)
{
    auto stream = openIntegerFile (file);

    if (stream == nullptr)
        return false;

    ByteSource source (*stream);
    bank.byteAt (0) = 1;
    bank.byteAt (1) = 4;
    bank.byteAt (3) = 60;
    bank.byteAt (4) = 60;
    bank.byteAt (5) = 1;
    bank.byteAt (6) = 0;
    beginIntegerRecord (bank, source, 0);
    clearIntegerRecordTail (bank, 0);
    storeIntegers (bank, source, 0, presetExtLayout, (int) std::size (presetExtLayout));
    return true;
}

bool readPzrFile (LegacyPresetBank& bank, const juce::File& file)
{
    auto stream = openIntegerFile (file);

    if (stream == nullptr)
        return false;

    ByteSource source (*stream);
    // Five integers open the file; only the first and the fourth are kept, but the others must be
    // read to reach the name.
    bank.byteAt (0) = (uint8_t) source.nextInt();
    bank.byteAt (1) = 4;
    source.nextInt();
    source.nextInt();
    bank.byteAt (2) = (uint8_t) source.nextInt();
    source.nextInt();
    bank.byteAt (5) = 2;
    bank.byteAt (6) = 0;
    bank.byteAt (3) = 60;
    bank.byteAt (4) = 60;

    for (int base = 0; base <= LegacyPresetBank::recordSize; base += LegacyPresetBank::recordSize)
    {
        beginIntegerRecord (bank, source, base);
        // Two integers between the name and the laid-out ones are passed over.
        source.nextInt();
        source.nextInt();
        clearIntegerRecordTail (bank, base);
        storeIntegers (bank, source, base, pzrLayout, (int) std::size (pzrLayout));
    }

    return true;
}

bool readLegacyPresetFile (LegacyPresetBank& bank, const juce::File& file)
{
    const auto extension = file.getFileExtension();
    bool read = false;

    if (extension == ".preset")   read = readPresetExtFile (bank, file);
    else if (extension == ".pzr") read = readPzrFile (bank, file);
    else if (extension == ".cvn") read = readBinaryCvnFile (bank, file);

    // A refused file can leave bytes in the image, so the values are converted only after a
    // successful read.
    if (read)
        convertLegacyValues (bank);

    return read;
}
