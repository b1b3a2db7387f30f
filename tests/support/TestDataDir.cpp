#include "support/TestDataDir.h"

#include "device/FileNames.h"

#include <cstdlib>

TestDataDir::TestDataDir()
{
    // mkdtemp makes the folder in one step, so test processes running side by
    // side never share one (their unit sockets live there).
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("corvane-test-XXXXXX").getFullPathName().toStdString();
    pattern.push_back ('\0');

    if (::mkdtemp (pattern.data()) != nullptr)
        folder = juce::File (juce::String (pattern.c_str()));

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
