#pragma once

#include "ui/VeldmarkDialogWindow.h"

/** Confirmation before the unit is reset to its factory settings: "< Back"
    (and Return) exits 0; "OK", enabled once a choice is made, exits 1 for
    "Yes" and 2 for "No". */
class FactoryResetConfirmationWindow : public VeldmarkDialogWindow
{
public:
    /** Names the unit by the controller's title for it. */
    FactoryResetConfirmationWindow();
    /** Names the unit by this title, e.g. "Corvane KR-404 - My unit". */
    explicit FactoryResetConfirmationWindow (const juce::String& deviceTitle);
    ~FactoryResetConfirmationWindow() override;

    void buttonClicked (juce::Button* button) override;

    juce::Label mTitleLabel, mMessageLabel, mErrorLabel;
    juce::ToggleButton mYesToggle { "Yes, I want to reset to factory settings." };
    juce::ToggleButton mNoToggle { "No, I don't want to reset to factory settings." };
    juce::TextButton mBackButton, mOkButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FactoryResetConfirmationWindow)
};
