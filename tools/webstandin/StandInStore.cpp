#include "StandInStore.h"

#include "files/CabinetPackage.h"

namespace StandInStore
{
namespace
{
    constexpr size_t headerSize = 216;
    constexpr size_t fullImageSize = CabinetPackage::fullImageSize;

    juce::MemoryBlock fullImage (const juce::String& name, int seed)
    {
        juce::MemoryBlock image (fullImageSize, true);
        auto* bytes = static_cast<uint8_t*> (image.getData());
        bytes[0] = 8;
        bytes[1] = (uint8_t) headerSize;
        const auto utf8 = name.toStdString();
        std::copy_n (utf8.begin(), std::min<size_t> (utf8.size(), 57), bytes + 2);
        bytes[60] = 3;   // size code
        bytes[62] = 0;   // guitar

        for (int i = 0; i < 8; ++i)
        {
            bytes[65 + i] = (uint8_t) (i + 1);
            bytes[75 + i] = (uint8_t) (i % 5);   // kinds above 3 come from odd units too
            const auto mic = previewMicrophoneName (i).toStdString();
            std::copy_n (mic.begin(), std::min<size_t> (mic.size(), 12), bytes + 83 + 12 * i);
        }

        for (size_t i = headerSize; i < fullImageSize; ++i)
            bytes[i] = (uint8_t) ((i * 7 + (size_t) seed) >> 3);

        return image;
    }

    juce::String hex (const juce::MemoryBlock& block)
    {
        return juce::String::toHexString (block.getData(), (int) block.getSize(), 0);
    }
}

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
    root.createNewChildElement ("Rmp")->setAttribute ("Data", hex (fullImage (name, seed)));

    for (const char* picture : { "Image", "Image_t", "Image_b" })
    {
        const juce::String text = juce::String ("picture ") + picture + " of " + name;
        root.createNewChildElement (picture)->setAttribute ("Data", hex (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())));
    }

    return CabinetPackage::compress (root);
}

bool addPreviewCabinet (const juce::File& root, const juce::String& name, int seed)
{
    const auto folder = root.getChildFile (previewFolder);
    const auto package = makePreviewPackage (name, seed);
    return folder.createDirectory() && folder.getChildFile (name + ".vkcab").replaceWithData (package.getData(), package.getSize());
}
}
