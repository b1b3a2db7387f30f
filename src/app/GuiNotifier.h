#pragma once

#include "device/Notifier.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The program's notifier: messages in the dialog family's message window, folders and
    files to save through the system's file chooser. Installs itself for its lifetime. */
class GuiNotifier final : public Notifier
{
public:
    GuiNotifier();
    ~GuiNotifier() override;

    void showMessage (const juce::String& title, const juce::String& text) override;
    std::optional<juce::File> chooseFolder (const juce::String& title, const juce::File& startFolder,
                                            const juce::String& filter) override;
    std::optional<juce::File> chooseFileToSave (const juce::String& title, const juce::File& initialFile,
                                                const juce::String& filter) override;

    /** What a test answers in place of the user: the chooser's title, start file and
        flags in, the chosen file out (nothing for cancel). Empty restores the real chooser. */
    using ChooserAnswer = std::function<std::optional<juce::File> (const juce::String& title,
                                                                   const juce::File& start, int flags)>;
    static void answerChoosersForTests (ChooserAnswer answer);

private:
    std::optional<juce::File> runChooser (const juce::String& title, const juce::File& start,
                                          const juce::String& filter, int flags);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuiNotifier)
};
