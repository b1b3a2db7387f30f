#include "support/TestDataDir.h"

#include "device/FileNames.h"

#include <cstdlib>
#include <stdexcept>

TestDataDir::TestDataDir()
{
    // mkdtemp picks and creates the folder in one step: test processes run in parallel,
    // and a name that was free a moment ago may be taken by another one.
    const auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("corvane-test-XXXXXX").getFullPathName();
    juce::HeapBlock<char> path (pattern.getNumBytesAsUTF8() + 1);
    pattern.copyToUTF8 (path.get(), pattern.getNumBytesAsUTF8() + 1);

    if (::mkdtemp (path.get()) == nullptr)
        throw std::runtime_error ("cannot create a temporary data folder");

    folder = juce::File (juce::String::fromUTF8 (path.get()));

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
