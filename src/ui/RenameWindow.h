#pragma once

#include "ui/VeldmarkDialogWindow.h"

/** Asks for a new name when a user impulse about to be sent to the unit has
    the name of one already there. Proposes a free name, checks every edit,
    and on "Yes" (exit code 1) writes the name into the owner's text; "No"
    exits 0. */
class RenameWindow : public VeldmarkDialogWindow
{
public:
    RenameWindow (const juce::String& clashingName, juce::String& result, const juce::StringArray& existingNames,
                  int maxLength);
    ~RenameWindow() override;

    void buttonClicked (juce::Button* button) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

    juce::String makeUniqueName (const juce::String& name) const;
    static juce::String filterName (const juce::String& name);

    juce::Label mTitleLabel, mMessageLabel, mConfirmLabel;
    juce::TextButton mNoButton, mYesButton;
    juce::TextEditor mNameEditor { "target editor" };
    int mMaxLength;
    juce::String mOriginalName;
    juce::String& mResult;
    juce::StringArray mExistingNames;

    static constexpr const char* confirmText = "Do you want to rename this file ?";
    static constexpr const char* invalidText = "Invalid name.";
    static constexpr const char* inUseText = "This name is already in use.";

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenameWindow)
};
