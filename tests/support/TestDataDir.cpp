/*
 * Gives a test its own data folder through the environment. The constructor creates the folder and
 * redirects the variable; the destructor restores the variable, then deletes the folder with its
 * contents. Nested objects have to end in reverse order, as each puts back the value it found.
 */
#include "support/TestDataDir.h"

#include "device/FileNames.h"

#include <cstdlib>
#include <stdexcept>

juce::File TestDataDir::makeUniqueTempFolder (const juce::String& prefix)
{
    // mkdtemp picks and creates the folder in one step.
    const auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile (prefix + "-XXXXXX").getFullPathName();
    // mkdtemp writes the chosen name over the X's, so it needs a writable copy, with one byte more
    // for the terminating zero.
    juce::HeapBlock<char> path (pattern.getNumBytesAsUTF8() + 1);
    pattern.copyToUTF8 (path.get(), pattern.getNumBytesAsUTF8() + 1);

    if (::mkdtemp (path.get()) == nullptr)
        throw std::runtime_error ("cannot create a temporary folder");

    return juce::File (juce::String::fromUTF8 (path.get()));
}

TestDataDir::TestDataDir()
{
    folder = makeUniqueTempFolder ("corvane-test");

    if (const char* previous = std::getenv ("CORVANE_DATA_DIR"))
    {
        // Copied now, because the setenv below may invalidate getenv's pointer.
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
