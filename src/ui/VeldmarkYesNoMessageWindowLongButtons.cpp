/*
 * Builds a two-button question with a toggle and ends the modal state with a code for the button
 * pressed. The toggle does not close the window: its state stays in the member, where
 * isDontShowAgainOn reads it, separate from the exit code.
 */
#include "ui/VeldmarkYesNoMessageWindowLongButtons.h"

namespace
{
    const juce::Colour buttonColour (65, 19, 133);
}

VeldmarkYesNoMessageWindowLongButtons::VeldmarkYesNoMessageWindowLongButtons (const juce::String& name,
                                                                              const juce::String& title,
                                                                              const juce::String& message,
                                                                              const juce::String& leftText,
                                                                              const juce::String& rightText)
    : VeldmarkDialogWindow (name)
{
    addBodyLabel (mTitleLabel, "Title", title, mTitleFont, juce::Justification::centred, { 0, 23, 610, 23 });
    addBodyLabel (mMessageLabel, "Label", message, mTextFont, juce::Justification::centred, { 30, 48, 550, 160 });
    hideSocialButtons();

    mDontShowAgainToggle.setName ("Don't Show again");
    mDontShowAgainToggle.setColour (juce::TextButton::buttonColourId, buttonColour);
    mDontShowAgainToggle.setBounds (50, 200, 200, 24);
    // Brings the toggle's clicks to buttonClicked, whose own branch for them keeps them from
    // reaching the base class.
    mDontShowAgainToggle.addListener (this);
    mBody.addAndMakeVisible (mDontShowAgainToggle);

    addBodyButton (mLeftButton, leftText, { 100, 270, 180, 24 });
    // 610 - 280 puts the left edge at 330, so the button ends at 510 and leaves 100 on the right,
    // matching the left button's start at 100; the gap between the two is 50.
    addBodyButton (mRightButton, rightText, { 610 - 280, 270, 180, 24 });
    setCancellingButton (&mLeftButton);
    takeFocusIfShowing (mLeftButton);
    takeFocusIfShowing (mRightButton);
}

VeldmarkYesNoMessageWindowLongButtons::~VeldmarkYesNoMessageWindowLongButtons() = default;

void VeldmarkYesNoMessageWindowLongButtons::buttonClicked (juce::Button* button)
{
    if (button == &mLeftButton)
        exitModalState (0);
    else if (button == &mRightButton)
        exitModalState (1);
    else if (button == &mDontShowAgainToggle)
        return; // only the toggle's own state changes
    else
        VeldmarkDialogWindow::buttonClicked (button);
}
