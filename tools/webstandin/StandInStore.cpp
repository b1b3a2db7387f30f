#include "StandInStore.h"

#include "files/CabinetPackage.h"

#include <tuple>

namespace StandInStore
{
namespace
{
    constexpr size_t headerSize = 216;
    constexpr size_t fullImageSize = CabinetPackage::fullImageSize;

    // Builds a header of 216 bytes followed by a number pattern. The block starts zeroed, so short
    // names are padded with zeros and bytes not set here stay 0.
    juce::MemoryBlock fullImage (const juce::String& name, int seed)
    {
        juce::MemoryBlock image (fullImageSize, true);
        auto* bytes = static_cast<uint8_t*> (image.getData());
        bytes[0] = 8;
        bytes[1] = (uint8_t) headerSize;
        const auto utf8 = name.toStdString();
        // At most 57 bytes, 2 to 58, so a long name cannot reach the size code at 60. The limit
        // counts UTF-8 bytes, not characters.
        std::copy_n (utf8.begin(), std::min<size_t> (utf8.size(), 57), bytes + 2);
        bytes[60] = 3;   // size code
        bytes[62] = 0;   // guitar

        for (int i = 0; i < 8; ++i)
        {
            bytes[65 + i] = (uint8_t) (i + 1);
            bytes[75 + i] = (uint8_t) (i % 5);   // kinds above 3 come from odd units too
            const auto mic = previewMicrophoneName (i).toStdString();
            // Eight fields of 12 bytes fill 83 to 178, still inside the header.
            std::copy_n (mic.begin(), std::min<size_t> (mic.size(), 12), bytes + 83 + 12 * i);
        }

        for (size_t i = headerSize; i < fullImageSize; ++i)
            bytes[i] = (uint8_t) ((i * 7 + (size_t) seed) >> 3);

        return image;
    }

    juce::String hex (const juce::MemoryBlock& block)
    {
        // A group size of 0 leaves out the spaces, so each byte becomes exactly two digits.
        return juce::String::toHexString (block.getData(), (int) block.getSize(), 0);
    }
}

// Used for the image's name fields and for the information's microphone list, so both number from
// "Mic 1" in the same way.
juce::String previewMicrophoneName (int i)
{
    return "Mic " + juce::String (i + 1);
}

juce::MemoryBlock makePreviewPackage (const juce::String& name, int seed)
{
    juce::XmlElement root ("Preview");
    root.setAttribute ("Date", "2024-05-06");
    root.setAttribute ("Hauteur", 208);
    root.setAttribute ("CrdMicX", 120);
    root.setAttribute ("CrdMicY", 200);
    root.createNewChildElement ("CabDsc")->addTextElement ("A preview of " + name);
    // The image is binary and an XML attribute holds text, hence the hex form.
    root.createNewChildElement ("Rmp")->setAttribute ("Data", hex (fullImage (name, seed)));

    // Real pictures, so the screens that show them can be looked at: the thumbnail has the
    // 144 x 136 size that the KR store turns on its side.
    const std::tuple<const char*, int, int, juce::uint32> pictures[] = {
        { "Image", 300, 208, 0x305070u }, { "Image_t", 144, 136, 0x507030u }, { "Image_b", 300, 208, 0x703050u } };

    // The seed is added to the whole colour, so it changes blue first and carries into green:
    // 0x305070 with seed 1 is 0x305071, with seed 144 it is 0x305100.
    for (const auto& [picture, width, height, rgb] : pictures)
        root.createNewChildElement (picture)->setAttribute ("Data", hex (makePng (width, height, rgb + (juce::uint32) seed)));

    return CabinetPackage::compress (root);
}

bool addPreviewCabinet (const juce::File& root, const juce::String& name, int seed)
{
    const auto folder = root.getChildFile (previewFolder);
    const auto package = makePreviewPackage (name, seed);
    // The file is written only if the folder exists or could be made; a package of the same name
    // is replaced.
    return folder.createDirectory() && folder.getChildFile (name + ".vkcab").replaceWithData (package.getData(), package.getSize());
}
}

//==============================================================================
namespace StandInStore
{
namespace
{
    // The CRC-32 that PNG uses, worked out bit by bit without a table. The inversions on entry and
    // exit cancel between calls, so an earlier result can be passed as crc to continue over more
    // data.
    juce::uint32 crc32 (const uint8_t* data, size_t size, juce::uint32 crc = 0)
    {
        crc = ~crc;

        for (size_t i = 0; i < size; ++i)
        {
            crc ^= data[i];

            // The bracket is all ones when the lowest bit is set and zero otherwise, so the
            // polynomial is applied only for a set bit.
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }

        return ~crc;
    }

    void writeChunk (juce::MemoryOutputStream& out, const char* type, const juce::MemoryBlock& data)
    {
        // The length counts the data alone, while the checksum below covers the type and the data;
        // that is why the two are joined first. An empty chunk has length 0 and a checksum over
        // its four type letters.
        out.writeIntBigEndian ((int) data.getSize());
        juce::MemoryBlock typed (type, 4);
        typed.append (data.getData(), data.getSize());
        out.write (typed.getData(), typed.getSize());
        out.writeIntBigEndian ((int) crc32 (static_cast<const uint8_t*> (typed.getData()), typed.getSize()));
    }

    juce::MemoryBlock zlib (const juce::MemoryBlock& raw)
    {
        juce::MemoryOutputStream packed;

        {
            // The inner block matters: the compressor writes its last bytes when it is destroyed,
            // and packed must not be read before that.
            juce::GZIPCompressorOutputStream zip (packed);   // the zlib format, as PNG wants it
            zip.write (raw.getData(), raw.getSize());
        }

        return packed.getMemoryBlock();
    }

    /** Cabinet i's information as the service describes it, without its pictures. */
    std::unique_ptr<juce::XmlElement> makeInformation (int i)
    {
        auto root = std::make_unique<juce::XmlElement> ("Cab");
        root->setAttribute ("Version", 2);
        root->setAttribute ("Date", "2024-05-06");
        root->setAttribute ("InfDate", "2024-05-06");
        root->setAttribute ("Studio", "Studio " + juce::String (i % 7));
        // Indexes 3, 7, 11 and so on get 1, the others 0.
        root->setAttribute ("Instrument", i % 4 == 3 ? 1 : 0);
        root->setAttribute ("Size", i % 20);
        root->setAttribute ("Hauteur", 208);
        root->createNewChildElement ("CabDsc")->addTextElement ("Generated cabinet number " + juce::String (i + 1));
        auto* mics = root->createNewChildElement ("mics");

        for (int m = 0; m < 3; ++m)
            mics->createNewChildElement ("m")->setAttribute ("name", previewMicrophoneName (m));

        return root;
    }

    bool writePackage (const juce::File& file, const juce::XmlElement& root)
    {
        const auto package = CabinetPackage::compress (root);
        return file.replaceWithData (package.getData(), package.getSize());
    }
}

// Writes an image of one colour with the chunks in the order PNG requires: header, pixel data,
// end.
juce::MemoryBlock makePng (int width, int height, juce::uint32 rgb)
{
    juce::MemoryOutputStream out;
    const uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    out.write (signature, sizeof (signature));

    juce::MemoryOutputStream header;
    header.writeIntBigEndian (width);
    header.writeIntBigEndian (height);
    const uint8_t rest[] = { 8, 2, 0, 0, 0 };   // 8-bit RGB, no interlace
    header.write (rest, sizeof (rest));
    writeChunk (out, "IHDR", header.getMemoryBlock());

    // A stream grows its block in steps; a block appended to is reallocated on every pixel.
    juce::MemoryOutputStream rows ((size_t) height * (size_t) (1 + width * 3));

    for (int y = 0; y < height; ++y)
    {
        // Each row starts with its filter type, 0 for unfiltered pixels. A 96 x 72 picture thus
        // takes 72 * (1 + 288) = 20808 bytes before compression.
        const uint8_t filter = 0;
        rows.write (&filter, 1);

        for (int x = 0; x < width; ++x)
        {
            // The casts keep eight bits each, so anything a seed carries above the 24-bit colour
            // is dropped.
            const uint8_t pixel[] = { (uint8_t) (rgb >> 16), (uint8_t) (rgb >> 8), (uint8_t) rgb };
            rows.write (pixel, 3);
        }
    }

    writeChunk (out, "IDAT", zlib (rows.getMemoryBlock()));
    writeChunk (out, "IEND", {});
    return out.getMemoryBlock();
}

juce::String generatedCabinetName (int i)
{
    // Index 0 gives "Gen Cab 001". The padding is a minimum width, so index 999 gives "Gen Cab
    // 1000".
    return "Gen Cab " + juce::String (i + 1).paddedLeft ('0', 3);
}

bool writeGeneratedCatalogue (const juce::File& root, const juce::File& cabinetFolder, int count)
{
    juce::StringArray names;

    // A count of zero or less leaves the list empty, and the catalogue is then written without
    // products.
    for (int i = 0; i < count; ++i)
        names.add (generatedCabinetName (i));

    return writeCatalogue (root, cabinetFolder, "Generated", names);
}

// Returns false at the first failure and leaves the files already written where they are.
bool writeCatalogue (const juce::File& root, const juce::File& cabinetFolder, const juce::String& categoryName,
                     const juce::StringArray& names)
{
    // Product i has the id 1000 + i in both lists; the category entries refer to products by this
    // number alone.
    constexpr int firstId = 1000;
    const int count = names.size();
    juce::XmlElement store ("store");
    store.createNewChildElement ("taxRate")->setAttribute ("value", 0);
    auto* products = store.createNewChildElement ("products");

    juce::XmlElement categories ("categories");
    auto* category = categories.createNewChildElement ("category");
    category->setAttribute ("catID", 500);
    category->setAttribute ("catName", categoryName);
    category->setAttribute ("catDescription", juce::String (count) + " cabinets");
    auto* bought = category->createNewChildElement ("cabsBought");
    auto* notBought = category->createNewChildElement ("cabsNotBought");

    const auto infoFolder = root.getChildFile ("veldmark_data/cabinets_info");

    // All folders are made before the loop, which writes into two of them; the third takes the
    // lists at the end.
    if (! cabinetFolder.createDirectory() || ! root.getChildFile ("api").createDirectory() || ! infoFolder.createDirectory())
        return false;

    for (int i = 0; i < count; ++i)
    {
        const auto& name = names[i];
        // Every tenth cabinet, index 9, 19 and so on, counts as bought. The same flag sets
        // cabBought and picks the category's list, so the two agree.
        const bool owned = i % 10 == 9;
        auto* p = products->createNewChildElement ("p");
        p->setAttribute ("name", name);
        p->setAttribute ("onSale", 1);
        p->setAttribute ("cabBought", owned ? 1 : 0);
        p->setAttribute ("infDate", "2024-05-06");
        p->setAttribute ("id", firstId + i);
        p->setAttribute ("cabSize", juce::String (1 + i % 4) + "x12");
        p->setAttribute ("cabRate", (double) (i % 6));
        p->setAttribute ("rated", 0);
        p->setAttribute ("cabPrice", 9.99);

        (owned ? bought : notBought)->createNewChildElement ("c")->addTextElement (juce::String (firstId + i));

        // The list picture and the thumbnail, as the service's information files carry them.
        const std::tuple<const char*, char, juce::MemoryBlock> pictures[] = {
            { "Image_c", 'C', makePng (96, 72, 0x204060u + (juce::uint32) (i * 0x010307)) },
            { "Image_t", 'T', makePng (72, 68, 0x406020u + (juce::uint32) (i * 0x030701)) } };

        // What the program keeps of it: the package without its pictures, each picture beside it.
        const auto information = makeInformation (i);

        // This must happen before the pictures are added below, because the same element is
        // extended for the served file.
        if (! writePackage (cabinetFolder.getChildFile (name + ".vkcab"), *information))
            return false;

        for (const auto& [element, letter, png] : pictures)
            if (! CabinetPackage::getPictureFile (cabinetFolder, name, letter).replaceWithData (png.getData(), png.getSize()))
                return false;

        // Served with its pictures, for a program whose cabinet folder is another one: it
        // fetches what it lacks and unpacks it.
        for (const auto& [element, letter, png] : pictures)
            information->createNewChildElement (element)->setAttribute ("Data", hex (png));

        if (! writePackage (infoFolder.getChildFile (name + ".infocab"), *information))
            return false;
    }

    // The lists come last, so they are not rewritten when a cabinet's files failed. The second is
    // tried only if the first was saved.
    return root.getChildFile ("api/lic.xml").replaceWithText (store.toString())
        && root.getChildFile ("api/glct.xml").replaceWithText (categories.toString());
}
}
