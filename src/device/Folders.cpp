/*
 * Works out where the program keeps its data from environment variables, with a default below the
 * home directory, and creates folders on demand.
 */
#include "device/Folders.h"
#include "device/FileNames.h"

juce::File getMakerFolder()
{
    const auto dataDir = juce::SystemStats::getEnvironmentVariable ("CORVANE_DATA_DIR", {});

    if (dataDir.isNotEmpty())
        return juce::File (dataDir);

    auto base = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

    // A relative XDG_DATA_HOME is ignored like an unset one, since it would depend on the current
    // directory.
    if (base.isEmpty() || ! juce::File::isAbsolutePath (base))
        base = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share").getFullPathName();

    return juce::File (base).getChildFile (FileNames::makerFolderName);
}

juce::File getProgramFolder()
{
    return getMakerFolder().getChildFile (FileNames::programFolderName);
}

bool ensureDirectory (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;

    return folder.createDirectory().wasOk() && folder.isDirectory();
}
