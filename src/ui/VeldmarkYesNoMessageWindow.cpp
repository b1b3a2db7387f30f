/*
 * Asks a question with two buttons and reports the answer as the modal state's exit code. The
 * constructor lays out the texts and buttons; buttonClicked later tells the buttons apart by
 * address, so their wording has no effect on the code, and passes other buttons to the base class.
 */
#include "ui/VeldmarkYesNoMessageWindow.h"

VeldmarkYesNoMessageWindow::VeldmarkYesNoMessageWindow (const juce::String& name, const juce::String& title,
                                                        const juce::String& message, const juce::String& leftText,
                                                        const juce::String& rightText)
    : VeldmarkDialogWindow (name)
{
    addBodyLabel (mTitleLabel, "Title", title, mTitleFont, juce::Justification::centred, { 0, 23, 610, 23 });
    addBodyLabel (mMessageLabel, "Label", message, mTextFont, juce::Justification::centred, { 30, 48, 550, 160 });
    hideSocialButtons();

    // Mirrored within the title's 610 width: this one starts at 130, the right one ends at 480,
    // leaving 130 on either side.
    addBodyButton (mLeftButton, leftText, { 130, 270, 100, 24 });
    addBodyButton (mRightButton, rightText, { 380, 270, 100, 24 });
    setCancellingButton (&mLeftButton);
    takeFocusIfShowing (mLeftButton);
    takeFocusIfShowing (mRightButton);
}

VeldmarkYesNoMessageWindow::~VeldmarkYesNoMessageWindow() = default;

void VeldmarkYesNoMessageWindow::keepPathsWhole()
{
    keepPathsWholeIn (mMessageLabel, { &mTitleLabel, &mMessageLabel });
}

void VeldmarkYesNoMessageWindow::buttonClicked (juce::Button* button)
{
    if (button == &mLeftButton)
        exitModalState (0);
    else if (button == &mRightButton)
        exitModalState (1);
    else
        VeldmarkDialogWindow::buttonClicked (button);
}
