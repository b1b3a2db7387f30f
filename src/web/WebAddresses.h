#pragma once

#include <juce_core/juce_core.h>

/** Base addresses of the maker's web service, set when the controller is built. */
extern juce::String gStoreBaseUrl;
extern juce::String gServiceBaseUrl;
extern juce::String gApiBaseUrl;
extern juce::String gDataBaseUrl;

namespace WebAddresses
{
    /** The store root used when no local configuration names another. */
    inline constexpr const char* defaultStoreBaseUrl = "https://store.veldmark-audio.com/";

    /** The local-configuration file holds one address; one larger than this names none. */
    inline constexpr size_t maxLocalConfigBytes = 64 * 1024;

    /** The base address: the trimmed text of the local-configuration file when
        it is a regular file of at most maxLocalConfigBytes and says something, otherwise the
        default store root. */
    juce::String readStoreBaseUrl (const juce::File& localConfigFile);

    /** Sets the four global addresses from a base address and the version text. */
    void setFromBase (const juce::String& base, const juce::String& versionText);
}
