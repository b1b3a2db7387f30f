/*
 * Each shown message goes into two parallel lists, and each save question is counted and answered
 * with the file the test set beforehand. Keep one instance alive at a time, since destroying it
 * clears the installed notifier.
 */
#pragma once

#include "device/Notifier.h"

#include <optional>

/** Records the messages the core shows and answers its questions as told; installed
    for as long as it lives. */
class RecordingNotifier : public Notifier
{
public:
    RecordingNotifier() { setNotifier (this); }
    ~RecordingNotifier() override { setNotifier (nullptr); }

    void showMessage (const juce::String& title, const juce::String& text) override
    {
        titles.add (title);
        texts.add (text);
    }

    std::optional<juce::File> chooseFolder (const juce::String&, const juce::File&, const juce::String&) override
    {
        return std::nullopt;
    }

    std::optional<juce::File> chooseFileToSave (const juce::String& title, const juce::File& initialFile,
                                                const juce::String& filter) override
    {
        askedTitle = title;
        askedInitialFile = initialFile;
        askedFilter = filter;
        /* Only the latest question's details are kept; the count covers them all. */
        ++saveQuestions;
        return fileToSave;
    }

    juce::StringArray titles, texts;
    /* Unset by default, so a save question then gets no file. */
    std::optional<juce::File> fileToSave;
    juce::String askedTitle, askedFilter;
    juce::File askedInitialFile;
    int saveQuestions = 0;
};
