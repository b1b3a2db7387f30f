#pragma once

#include <juce_core/juce_core.h>

/** A fresh temporary data folder, set as CORVANE_DATA_DIR for as long as the
    object lives; the user's own folders are never touched. */
class TestDataDir
{
public:
    TestDataDir();
    ~TestDataDir();

    const juce::File& getFolder() const noexcept { return folder; }
    juce::File getProgramFolder() const;

    /** A new empty folder of the temporary folder whose name starts with the prefix, made in
        one step: test processes run in parallel, and a name free a moment ago may be taken. */
    static juce::File makeUniqueTempFolder (const juce::String& prefix);

    /** A file of the shared fixtures folder tests/data. */
    static juce::File fixture (const juce::String& relativePath);

private:
    juce::File folder;
    juce::String previousValue;
    bool hadPreviousValue = false;
};
