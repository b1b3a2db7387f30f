#include "support/TestDataDir.h"

#include "device/FileNames.h"

#include <cstdlib>

TestDataDir::TestDataDir()
{
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getNonexistentChildFile ("corvane-test-", {}, false);
    folder.createDirectory();

    if (const char* previous = std::getenv ("CORVANE_DATA_DIR"))
    {
        previousValue = previous;
        hadPreviousValue = true;
    }

    ::setenv ("CORVANE_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
}

TestDataDir::~TestDataDir()
{
    if (hadPreviousValue)
        ::setenv ("CORVANE_DATA_DIR", previousValue.toRawUTF8(), 1);
    else
        ::unsetenv ("CORVANE_DATA_DIR");

    folder.deleteRecursively();
}

juce::File TestDataDir::getProgramFolder() const
{
    return folder.getChildFile (FileNames::programFolderName);
}

juce::File TestDataDir::fixture (const juce::String& relativePath)
{
    return juce::File (CORVANE_TEST_DATA_DIR).getChildFile (relativePath);
}
