#pragma once

#include "ui/VeldmarkDialogWindow.h"

/** A question with two wide buttons (left exits 0, right exits 1) and a
    "Don't Show again" toggle that the owner reads after the window closes. */
class VeldmarkYesNoMessageWindowLongButtons : public VeldmarkDialogWindow
{
public:
    VeldmarkYesNoMessageWindowLongButtons (const juce::String& name, const juce::String& title,
                                           const juce::String& message, const juce::String& leftText,
                                           const juce::String& rightText);
    ~VeldmarkYesNoMessageWindowLongButtons() override;

    bool isDontShowAgainOn() const    { return mDontShowAgainToggle.getToggleState(); }

    void buttonClicked (juce::Button* button) override;

    juce::Label mTitleLabel, mMessageLabel;
    juce::TextButton mLeftButton, mRightButton;
    juce::ToggleButton mDontShowAgainToggle { "Don't Show again" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeldmarkYesNoMessageWindowLongButtons)
};
