#include "web/WebAddresses.h"

#include "files/RegularFile.h"
#include "files/Utf8Text.h"

juce::String gStoreBaseUrl;
juce::String gServiceBaseUrl;
juce::String gApiBaseUrl;
juce::String gDataBaseUrl;

namespace WebAddresses
{
    juce::String readStoreBaseUrl (const juce::File& localConfigFile)
    {
        juce::MemoryBlock bytes;

        // Text only when it is UTF-8: anything else names no address.
        if (localConfigFile.existsAsFile() && RegularFile::read (localConfigFile, bytes, maxLocalConfigBytes))
        {
            // Editors leave a line break at the end; it must not end up in every address.
            const auto text = Utf8Text::toString (bytes.getData(), bytes.getSize()).value_or (juce::String()).trim();

            if (text.isNotEmpty())
                return text;
        }

        return defaultStoreBaseUrl;
    }

    void setFromBase (const juce::String& base, const juce::String& versionText)
    {
        gStoreBaseUrl = base;
        gServiceBaseUrl = base + "modules/riDodudare/";
        gApiBaseUrl = base + "modules/riDodudare/api.php?device=" + "remote" + "&ver=" + versionText;
        gDataBaseUrl = base + "veldmark_data/rmp/";
    }
}
