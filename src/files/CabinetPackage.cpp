/*
 * Inflates cabinet packages into XML, moves the impulse and pictures they carry as hex into files
 * of their own, and fills cabinet records from the rest. Unpacking, record reading and previews
 * all go through parse, whose status separates a damaged stream from a complete one without a
 * root. unpackCabinetPackage edits the tree in memory while it writes the files and replaces the
 * package last, so a failure on the way leaves the package with its data. readInfo relies on that
 * result: it takes the pictures from the files beside the package, while readPreviewCabinet
 * decodes them from the tree and writes nothing to disk.
 */
#include "files/CabinetPackage.h"

#include "device/Log.h"
#include "device/SafeFileWriter.h"
#include "files/RegularFile.h"
#include "files/Utf8Text.h"
#include "files/XmlInput.h"
#include "files/XmlOutput.h"

#include <juce_cryptography/juce_cryptography.h>
#include <zlib.h>

#include <vector>

namespace
{
    // The order fixes the slots of the geometry array. readGeometry fills slots 5 and 6 from slots
    // 3 and 4 when they are 0, so the names cannot be reordered on their own, and there must be
    // one for each of the geometrySize slots.
    constexpr const char* geometryNames[] = { "Hauteur", "HauteurCm", "OffsetY", "CrdMicX", "CrdMicY", "CrdMicX_b", "CrdMicY_b" };

    // Ties a picture's XML element to the letter that ends its file name and to the text logged
    // when it cannot be written. The text needs exactly one %s, for the package's file name.
    struct PictureElement
    {
        const char* element;
        char letter;
        const char* errorFormat;
    };

    constexpr PictureElement pictureElements[] = {
        { "Image",   'F', "Err 236  %s" },
        { "Image_t", 'T', "Err 237 %s" },
        { "Image_b", 'B', "Err 238 %s" },
        { "Image_c", 'C', "Err 239 %s" },
    };

    // An absent Data attribute gives an empty block, not an error, and characters that are not hex
    // digits are skipped. Callers that need a certain length must check it themselves.
    juce::MemoryBlock decodeHex (const juce::XmlElement& element)
    {
        juce::MemoryBlock bytes;
        bytes.loadFromHexString (element.getStringAttribute ("Data"));
        return bytes;
    }

    // A missing file gives an empty block, so a cabinet without one of its pictures still loads.
    juce::MemoryBlock readFileIfPresent (const juce::File& file)
    {
        juce::MemoryBlock bytes;

        if (file.existsAsFile())
            RegularFile::read (file, bytes, CabinetPackage::maxUnpackedSize);

        return bytes;
    }

    /** The file may be written: it is writable, or it does not exist and its folder is. */
    bool mayWrite (const juce::File& file)
    {
        // A folder can be writable too, so it is ruled out before the access test.
        if (file.isDirectory())
            return false;

        return file.exists() ? file.hasWriteAccess() : file.getParentDirectory().hasWriteAccess();
    }

    /** Logs the message with the package's name, hands it to the caller; always false. */
    bool failure (juce::String* reason, const char* format, const juce::String& fileName)
    {
        // The format goes to printf-style functions with a single argument: it must be a fixed
        // text with one %s and no other placeholder.
        debugLog (format, fileName.toRawUTF8());

        if (reason != nullptr)
            *reason = juce::String::formatted (format, fileName.toRawUTF8());

        return false;
    }
}

//==============================================================================
bool isValidImpulseHeader (const uint8_t* header)
{
    // Only null is checked here. The caller must supply at least 63 bytes, as byte 62 is read.
    return header != nullptr && header[1] == 216 && header[60] <= 128 && header[61] <= 1 && header[62] <= 1;
}

bool isValidImpulseHeader (const std::array<uint8_t, CabinetRecord::headerSize>& header)
{
    return isValidImpulseHeader (header.data());
}

bool isValidImpulseHeader (const juce::MemoryBlock& header)
{
    return header.getSize() >= (size_t) CabinetRecord::headerSize
        && isValidImpulseHeader (static_cast<const uint8_t*> (header.getData()));
}

//==============================================================================
namespace CabinetPackage
{
    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, ParseStatus& status)
    {
        // Set first, so that every early return below reports a damaged stream; it changes only
        // once the stream has proved complete.
        status = ParseStatus::damagedStream;

        // zlib counts its input in a uInt, so a larger size would be cut short by the cast below.
        if (data == nullptr || size == 0 || size > (size_t) std::numeric_limits<uInt>::max())
            return nullptr;

        z_stream stream {};

        if (inflateInit (&stream) != Z_OK)
            return nullptr;

        stream.next_in = static_cast<Bytef*> (const_cast<void*> (data));
        stream.avail_in = (uInt) size;

        std::vector<char> text;
        // Starts from a guess of four times the packed size: 100,000 bytes get room for 400,000,
        // and 10,000 bytes get the minimum of 65,536, both within maxTextSize.
        text.resize (juce::jmin (maxTextSize, juce::jmax ((size_t) 65536, size * 4)));
        size_t used = 0;
        int result = Z_OK;

        while (result == Z_OK)
        {
            if (used == text.size())
            {
                // Leaving here keeps the result at Z_OK, which the test after the loop treats like
                // a damaged stream. This bounds the memory a small package can claim by inflating
                // to a huge text.
                if (text.size() >= maxTextSize)
                    break;

                text.resize (juce::jmin (maxTextSize, text.size() * 2));
            }

            // Set anew on each round, because the resize above may have moved the buffer.
            stream.next_out = reinterpret_cast<Bytef*> (text.data() + used);
            stream.avail_out = (uInt) (text.size() - used);
            result = inflate (&stream, Z_NO_FLUSH);
            used = text.size() - stream.avail_out;

            // No progress with input left means the stream is cut short.
            if (result == Z_BUF_ERROR)
                break;
        }

        // Called before the result is judged, so that zlib's memory is released on success and
        // failure alike.
        inflateEnd (&stream);

        // zlib reports the stream's end only after its closing checksum has matched, so text that
        // stops early or was altered does not reach the XML parser.
        if (result != Z_STREAM_END)
            return nullptr;

        status = ParseStatus::noRoot;
        auto root = XmlInput::parse (text.data(), used, XmlInput::Kind::package);

        if (root != nullptr)
            status = ParseStatus::ok;

        return root;
    }

    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& package)
    {
        juce::MemoryBlock bytes;

        if (! package.existsAsFile() || ! RegularFile::read (package, bytes, (size_t) maxPackageSize))
            return nullptr;

        ParseStatus status;
        return parse (bytes.getData(), bytes.getSize(), status);
    }

    juce::MemoryBlock compress (const juce::XmlElement& root)
    {
        juce::XmlElement::TextFormat format;
        format.customEncoding = "UTF-8";
        format.lineWrapLength = 60;
        const auto text = XmlOutput::toText (root, format);

        juce::MemoryOutputStream compressed;

        {
            // The compressor lives in a scope of its own so that the stream is finished before the
            // block is copied. parse refuses a stream without its end.
            juce::GZIPCompressorOutputStream zipper (compressed);
            // Written as UTF-8 without a byte order mark and with line ends unchanged, to agree
            // with the encoding the declaration names.
            zipper.writeText (text, false, false, nullptr);
            zipper.flush();
        }

        return compressed.getMemoryBlock();
    }

    std::array<int, CabinetRecord::geometrySize> readGeometry (const juce::XmlElement& root)
    {
        std::array<int, CabinetRecord::geometrySize> geometry {};

        for (size_t i = 0; i < geometry.size(); ++i)
            geometry[i] = root.getIntAttribute (geometryNames[i], 0);

        // CrdMicX_b and CrdMicY_b fall back on CrdMicX and CrdMicY.
        for (size_t back = 5; back < 7; ++back)
            if (geometry[back] == 0)
                geometry[back] = geometry[back - 2];

        return geometry;
    }

    juce::Time readDate (const juce::String& text)
    {
        juce::StringArray parts;
        parts.addTokens (text.trim(), "-", {});

        if (parts.size() != 3)
            return {};

        const auto year = parts[0].getIntValue();
        const auto month = parts[1].getIntValue();
        const auto day = parts[2].getIntValue();

        // getIntValue gives 0 for text that does not start with a number, so words are refused
        // here just like "0000-00-00", the default readInfo passes for a missing InfDate.
        if (year <= 0 || month < 1 || month > 12 || day < 1 || day > 31)
            return {};

        // juce::Time counts months from 0: "2021-03-15" is passed on as 2021, 2, 15.
        return juce::Time (year, month - 1, day, 0, 0, 0, 0, true);
    }

    juce::File getPictureFile (const juce::File& folder, const juce::String& name, char letter)
    {
        return folder.getChildFile (name + juce::String::charToString ((juce::juce_wchar) letter));
    }

    bool readInfo (const juce::File& file, CabinetRecord& record, bool withViewPictures)
    {
        const auto name = file.getFileNameWithoutExtension();
        const auto folder = file.getParentDirectory();
        // The extension is fixed, so the file passed in only supplies the folder and the cabinet's
        // name; it may itself be of another type.
        const auto root = parseFile (folder.getChildFile (name + ".vkcab"));

        if (root == nullptr)
            return false;

        record.name = name;

        // When the pictures are not asked for, whatever the record already holds in F and B stays.
        if (withViewPictures)
        {
            record.pictureF = readFileIfPresent (getPictureFile (folder, name, 'F'));
            record.pictureB = readFileIfPresent (getPictureFile (folder, name, 'B'));
        }

        record.pictureT = readFileIfPresent (getPictureFile (folder, name, 'T'));
        record.date = readDate (root->getStringAttribute ("Date"));
        record.geometry = readGeometry (*root);

        // Without a CabDsc element the record keeps its earlier description.
        if (auto* description = root->getChildByName ("CabDsc"))
            record.description = description->getAllSubText();

        // For version 1, or none given, the fields in this block keep the values the record came
        // with.
        if (root->getIntAttribute ("Version", 0) > 1)
        {
            record.pictureC = readFileIfPresent (getPictureFile (folder, name, 'C'));
            record.infoDate = readDate (root->getStringAttribute ("InfDate", "0000-00-00"));
            // A missing OnSale counts as on sale, while a missing Open further down counts as 0.
            // Other non-zero values are brought to 1.
            record.onSale = root->getIntAttribute ("OnSale", 1) != 0 ? 1 : 0;
            record.recordingStudio = root->getStringAttribute ("Studio");
            // The record may come filled from an earlier read, and the loops below only add, so
            // the old names would otherwise appear twice.
            record.microphones.clear();
            record.categories.clear();

            if (auto* mics = root->getChildByName ("mics"))
                for (auto* mic : mics->getChildIterator())
                    record.microphones.add (mic->getStringAttribute ("name"));

            if (auto* categories = root->getChildByName ("catgs"))
                for (auto* category : categories->getChildIterator())
                    record.categories.add (category->getStringAttribute ("name"));

            record.size = root->getIntAttribute ("Size");
            record.instrument = root->getIntAttribute ("Instrument");
            record.open = root->getIntAttribute ("Open") != 0 ? 1 : 0;
        }

        record.storeFlag = 0;
        return true;
    }
}

//==============================================================================
void CabinetRecord::readInfoFile (const juce::File& file, juce::Array<CabinetRecord>& records,
                                  juce::Array<DatedName>& datedNames)
{
    const auto name = file.getFileNameWithoutExtension();
    int index = -1;

    // Stops at the first record of that name; the comparison minds upper and lower case.
    for (int i = 0; i < records.size() && index < 0; ++i)
        if (records.getReference (i).name == name)
            index = i;

    // Works on a copy, so a package that cannot be read leaves the list as it was. Starting from
    // the existing record also keeps the fields readInfo does not set, such as its header and
    // file.
    CabinetRecord record;

    if (index >= 0)
        record = records.getReference (index);
    else
        record.name = name;

    if (! CabinetPackage::readInfo (file, record, true))
        return;

    if (index >= 0)
        records.set (index, record);
    else
        records.add (record);

    // Runs through the whole list, so that several entries of the same name all get the date. A
    // name not listed is not added.
    for (auto& dated : datedNames)
        if (dated.name == name)
            dated.date = record.date;
}

//==============================================================================
bool unpackCabinetPackage (const juce::File& package, bool infoOnly, bool& checksumResult,
                           const juce::String& expectedChecksum, juce::String* reason)
{
    const auto fileName = package.getFileName();

    // Clears text from an earlier call. The reason can still be filled when the result is true,
    // since a picture that cannot be written is reported without ending the unpacking.
    if (reason != nullptr)
        reason->clear();

    if (! package.existsAsFile())
        return failure (reason, "Err 230 %s", fileName);

    juce::MemoryBlock packed;

    if (! RegularFile::read (package, packed, (size_t) CabinetPackage::maxPackageSize))
        return failure (reason, "Err 231 %s", fileName);

    CabinetPackage::ParseStatus status;
    auto root = CabinetPackage::parse (packed.getData(), packed.getSize(), status);

    // A cut or damaged download is kept: fetching it again may mend it.
    if (status == CabinetPackage::ParseStatus::damagedStream)
        return failure (reason, "Err 232  %s", fileName);

    // Here the stream was complete but its text has no root, so the package is deleted, unlike the
    // damaged one above.
    if (root == nullptr)
    {
        failure (reason, "Err 233 %s", fileName);
        package.deleteFile();
        return false;
    }

    const auto folder = package.getParentDirectory();
    const auto name = package.getFileNameWithoutExtension();
    const auto impulseFile = folder.getChildFile (name + ".rmp");
    // Records whether the tree differs from the package on disk; only then is it written again.
    bool changed = false;

    if (! infoOnly)
    {
        if (auto* rmp = root->getChildByName ("Rmp"))
        {
            if (rmp->getBoolAttribute ("ext", false))
            {
                // An element marked "ext" carries no impulse to unpack: the file must already lie
                // beside the package. Without it the package is deleted.
                if (! impulseFile.existsAsFile())
                {
                    failure (reason, "Err 234 %s", fileName);
                    package.deleteFile();
                    return false;
                }

                root->removeChildElement (rmp, true);
                changed = true;
            }
            else
            {
                const auto impulse = decodeHex (*rmp);

                // Without its impulse file the package stays as it came, to be unpacked again.
                if (! mayWrite (impulseFile) || ! SafeFileWriter::write (impulseFile, impulse.getData(), impulse.getSize()))
                    return failure (reason, "Err 235 %s", fileName);

                // The second argument deletes the element as well, so rmp must not be used after
                // this call.
                root->removeChildElement (rmp, true);
                changed = true;
            }
        }

        // Without an expected checksum, or with infoOnly, checksumResult keeps the value the
        // caller gave it.
        if (expectedChecksum.isNotEmpty() && expectedChecksum != "0")
        {
            // A checksum element a package brings along proves nothing: the file is summed.
            juce::MemoryBlock impulse;
            // An impulse file that cannot be read gives an empty digest, which the next line
            // counts as a mismatch. toHexString writes lower case and the comparison is exact, so
            // the expected checksum must be in lower case too.
            const auto digest = RegularFile::read (impulseFile, impulse, CabinetPackage::maxUnpackedSize)
                                  ? juce::MD5 (impulse).toHexString() : juce::String();
            checksumResult = digest.isNotEmpty() && digest == expectedChecksum;

            // The mark is added on a match, with the current date and no time of day; one already
            // there is kept. A mismatch is told through checksumResult alone and does not make the
            // function fail.
            if (checksumResult && root->getChildByName ("Rmpmd5") == nullptr)
            {
                root->createNewChildElement ("Rmpmd5")->setAttribute ("time", juce::Time::getCurrentTime().toString (true, false));
                changed = true;
            }
        }
    }

    // Pictures are taken out for information files too, as this loop stands outside the infoOnly
    // test. A package need not hold all four.
    for (const auto& picture : pictureElements)
    {
        auto* element = root->getChildByName (picture.element);

        if (element == nullptr)
            continue;

        const auto target = CabinetPackage::getPictureFile (folder, name, picture.letter);

        if (! mayWrite (target))
        {
            // One blocked picture does not hold up the others: it is reported and its element
            // stays in the tree.
            failure (reason, picture.errorFormat, fileName);
            continue;
        }

        const auto bytes = decodeHex (*element);

        // The element goes only after its bytes are on the disk; until then the tree holds the one
        // copy this call can count on.
        if (SafeFileWriter::write (target, bytes.getData(), bytes.getSize()))
            root->removeChildElement (element, true);
        else
            failure (reason, picture.errorFormat, fileName);

        changed = true;
    }

    // Nothing was taken out or added, so the file is neither rewritten nor renamed.
    if (! changed)
        return true;

    const auto compressed = CabinetPackage::compress (*root);
    const auto target = infoOnly ? package.withFileExtension (".vkcab") : package;

    // A package is replaced only by one the program reads back: checked before it is written
    // over its source, and read back from the disk before a source of another name goes.
    CabinetPackage::ParseStatus rewritten;

    if (CabinetPackage::parse (compressed.getData(), compressed.getSize(), rewritten) == nullptr)
        return failure (reason, "Err 240  %s", fileName);

    if (! mayWrite (target) || ! SafeFileWriter::write (target, compressed.getData(), compressed.getSize()))
        return failure (reason, "Err 240  %s", fileName);

    // An information file already named ".vkcab" is its own target; deleting the source would then
    // delete the file just written.
    if (target != package)
    {
        if (CabinetPackage::parseFile (target) == nullptr)
        {
            target.deleteFile();
            return failure (reason, "Err 240  %s", fileName);
        }

        package.deleteFile();
    }

    return true;
}

//==============================================================================
bool readPreviewCabinet (const juce::MemoryBlock& packageBytes, const juce::String& name, CabinetRecord& record)
{
    // The name is tested only for being empty. The record's name comes from the impulse header
    // instead.
    if (name.isEmpty())
    {
        record.clear();
        return false;
    }

    if (packageBytes.isEmpty())
    {
        debugLog ("Err 220");
        return false;
    }

    CabinetPackage::ParseStatus status;
    const auto root = CabinetPackage::parse (packageBytes.getData(), packageBytes.getSize(), status);

    if (root == nullptr)
    {
        debugLog ("Err 221");
        return false;
    }

    // Filled aside and moved into the caller's record at the very end, so a failure halfway cannot
    // leave a mix of two cabinets.
    CabinetRecord preview;

    // A package without an Rmp element is still accepted; name, header, size and data then stay as
    // a new record has them.
    if (auto* rmp = root->getChildByName ("Rmp"))
    {
        auto image = decodeHex (*rmp);

        // A position image is cut from the full image: anything shorter cannot be sent.
        if (image.getSize() < CabinetPackage::fullImageSize || ! isValidImpulseHeader (image))
        {
            debugLog ("Err 222");
            return false;
        }

        const auto* bytes = static_cast<const uint8_t*> (image.getData());
        std::copy_n (bytes, CabinetRecord::headerSize, preview.header.begin());
        // Bytes 2 to 59, as the unit's names are read: the package comes unsigned from the service.
        preview.name = Utf8Text::fromField (bytes + 2, 58);
        // The header test above has already limited this byte to 128 and the next two to 1. The
        // name field ends just before it, as 2 + 58 = 60.
        preview.size = bytes[60];
        preview.open = bytes[61] != 0 ? 1 : 0;
        preview.instrument = bytes[62];
        preview.dataSize = (int) image.getSize();
        // Comes last because bytes points into image, and the size is read from it too.
        preview.data = std::move (image);
    }

    const struct { const char* element; juce::MemoryBlock CabinetRecord::*picture; const char* error; } pictures[] = {
        { "Image",   &CabinetRecord::pictureF, "Err 223" },
        { "Image_t", &CabinetRecord::pictureT, "Err 224" },
        { "Image_b", &CabinetRecord::pictureB, "Err 225" },
    };

    // A missing picture is logged and leaves that field empty, but the preview still succeeds.
    for (const auto& picture : pictures)
    {
        if (auto* element = root->getChildByName (picture.element))
            preview.*(picture.picture) = decodeHex (*element);
        else
            debugLog ("%s", picture.error);
    }

    preview.date = CabinetPackage::readDate (root->getStringAttribute ("Date"));
    preview.geometry = CabinetPackage::readGeometry (*root);

    if (auto* description = root->getChildByName ("CabDsc"))
        preview.description = description->getAllSubText();

    // Marks a store preview; readInfo sets 0 for cabinets read from a folder.
    preview.storeFlag = 1;
    record = std::move (preview);
    return true;
}
