/*
 * Turns an update list into the text to serve, replacing "auto" in size and checksum elements with
 * values worked out from files in a data folder. The list is parsed, walked element by element and
 * written out again, with a table pairing each element to fill with the sibling that holds its
 * file's address. Nothing is cached, so each call sees the files as they are then.
 */
#include "UpdateListFiller.h"

namespace UpdateListFiller
{
    namespace
    {
        struct AutoField
        {
            const char* element;
            const char* addressElement;
            bool isSize;
        };

        constexpr AutoField autoFields[] = {
            { "winfilesize", "winfileurl", true },       { "winfilechecksum", "winfileurl", false },
            { "filesize", "fileurl", true },             { "filechecksum", "fileurl", false },
            { "filesize_a", "fileurl_kfa", true },       { "filechecksum_a", "fileurl_kfa", false },
            { "filesize_b", "fileurl_kfb", true },       { "filechecksum_b", "fileurl_kfb", false },
        };

        // Only "%20" is unescaped. An address that leads out of dataFolder gives an invalid file,
        // which fillElement turns into size 0 and sums "0;0".
        juce::File fileOf (const juce::File& dataFolder, const juce::String& address)
        {
            const auto file = dataFolder.getChildFile (address.replace ("%20", " "));
            return file.isAChildOf (dataFolder) ? file : juce::File();
        }

        void fillElement (juce::XmlElement& element, const juce::File& dataFolder)
        {
            for (const auto& field : autoFields)
            {
                auto* target = element.getChildByName (field.element);
                auto* address = element.getChildByName (field.addressElement);

                if (target == nullptr || address == nullptr || target->getAllSubText().trim() != "auto")
                    continue;

                const auto file = fileOf (dataFolder, address->getAllSubText().trim());
                const auto value = field.isSize ? juce::String (file.getSize()) : fileSums (file);
                // The old text is itself a child node; left in place, the value would follow
                // "auto".
                target->deleteAllChildElements();
                target->addTextElement (value);
            }

            for (auto* child : element.getChildIterator())
                fillElement (*child, dataFolder);
        }
    }

    // A file that cannot be opened gives "0;0", like an empty one. Bytes 200 and 100 take s1 to
    // 200, then 300 & 255 = 44, and s2 to 200, then 244: "44;244".
    juce::String fileSums (const juce::File& file)
    {
        juce::FileInputStream in (file);
        unsigned s1 = 0, s2 = 0;

        if (in.openedOk())
        {
            juce::HeapBlock<unsigned char> buffer (65536);

            for (;;)
            {
                const auto got = in.read (buffer.get(), 65536);

                if (got <= 0)
                    break;

                for (int i = 0; i < got; ++i)
                {
                    s1 = (s1 + buffer[i]) & 255;
                    s2 = (s2 + s1) & 255;
                }
            }
        }

        return juce::String (s1) + ";" + juce::String (s2);
    }

    juce::String fill (const juce::File& updateXml, const juce::File& dataFolder)
    {
        // A list with nothing to fill goes out as it is: a test's hostile list must reach the
        // program, not the stand-in's own parser.
        if (updateXml.existsAsFile() && ! updateXml.loadFileAsString().contains (">auto<"))
            return updateXml.loadFileAsString();

        // A missing list also gets here and gives no document.
        auto document = juce::parseXML (updateXml);

        if (document == nullptr)
            return {};

        fillElement (*document, dataFolder);
        return document->toString();
    }
}
