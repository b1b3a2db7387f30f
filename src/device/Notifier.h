#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** What the core asks of the user: messages and the folder chooser. The GUI
    installs its own; tests install one that records and answers. Without one,
    messages go to the log and every question counts as cancelled. */
class Notifier
{
public:
    virtual ~Notifier() = default;

    virtual void showMessage (const juce::String& title, const juce::String& text) = 0;

    /** The chosen folder, or nothing when the user cancels. */
    virtual std::optional<juce::File> chooseFolder (const juce::String& title,
                                                    const juce::File& startFolder,
                                                    const juce::String& filter) = 0;

    /** The file to write, or nothing when the user cancels. Without an override every
        save counts as cancelled. */
    virtual std::optional<juce::File> chooseFileToSave (const juce::String& title,
                                                        const juce::File& initialFile,
                                                        const juce::String& filter)
    {
        juce::ignoreUnused (title, initialFile, filter);
        return std::nullopt;
    }
};

/** Installs the notifier (not owned); null restores the default. */
void setNotifier (Notifier* notifier);

/** The installed notifier, or the default one. Message thread only. */
Notifier& getNotifier();
