#pragma once

#include "ui/VeldmarkDialogWindow.h"

/** A question with two buttons: left exits 0, right exits 1. */
class VeldmarkYesNoMessageWindow : public VeldmarkDialogWindow
{
public:
    VeldmarkYesNoMessageWindow (const juce::String& name, const juce::String& title, const juce::String& message,
                                const juce::String& leftText, const juce::String& rightText);
    ~VeldmarkYesNoMessageWindow() override;

    void buttonClicked (juce::Button* button) override;

    /** The message names a path (keepPathsWholeIn: the title and the message take a wider
        window's width). */
    void keepPathsWhole();

    juce::Label mTitleLabel, mMessageLabel;
    juce::TextButton mLeftButton, mRightButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeldmarkYesNoMessageWindow)
};
