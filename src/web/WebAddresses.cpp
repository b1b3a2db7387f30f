#include "web/WebAddresses.h"

juce::String gStoreBaseUrl;
juce::String gServiceBaseUrl;
juce::String gApiBaseUrl;
juce::String gDataBaseUrl;

namespace WebAddresses
{
    juce::String readStoreBaseUrl (const juce::File& localConfigFile)
    {
        if (localConfigFile.existsAsFile())
        {
            // Editors leave a line break at the end; it must not end up in every address.
            const auto text = localConfigFile.loadFileAsString().trim();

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
