/*
 * Builds the connection window for one of two modes and closes it on Cancel. The constructor adds
 * the labels and the button, and the mode picks the texts and, for mode 0, the wait cursor.
 * buttonClicked() handles Cancel itself and passes other buttons to the base class.
 */
#include "ui/CheckInternetWindow.h"

CheckInternetWindow::CheckInternetWindow (int mode)
    : VeldmarkDialogWindow ("Check Internet Settings")
{
    addBodyLabel (mTitleLabel, "Title", {}, mTitleFont, juce::Justification::centred, { 30, 10, 550, 60 });
    addBodyLabel (mMessageLabel, "No Internet label", {}, mTextFont, juce::Justification::topLeft,
                  { 30, 68, 550, 160 });
    // At full scale the long message wraps onto more lines instead of having its letters squeezed.
    mMessageLabel.setMinimumHorizontalScale (1.0f);

    if (mode == 0)
    {
        mTitleLabel.setText ("Connection", juce::dontSendNotification);
        mMessageLabel.setText ("Contacting Internet server...", juce::dontSendNotification);
        mMessageLabel.setJustificationType (juce::Justification::centred);
        setBusyCursor (this, true);
    }
    else if (mode == 1)
    {
        mTitleLabel.setText ("No Internet connection found", juce::dontSendNotification);
        mMessageLabel.setText (noConnectionMessage, juce::dontSendNotification);
    }

    hideSocialButtons();
    addBodyButton (mCancelButton, "Cancel", { 255, 270, 100, 24 });
    mCancelButton.setWantsKeyboardFocus (false);
    setCancellingButton (&mCancelButton);

    // The cancel button was added after the wait cursor was set.
    if (mode == 0)
        mCancelButton.setMouseCursor (juce::MouseCursor::WaitCursor);
}

CheckInternetWindow::~CheckInternetWindow() = default;

void CheckInternetWindow::buttonClicked (juce::Button* button)
{
    if (button == &mCancelButton)
    {
        exitModalState (0);
        setVisible (false);
        // Undoes the wait cursor mode 0 set; it runs in either mode.
        setBusyCursor (this, false);
    }
    else
    {
        VeldmarkDialogWindow::buttonClicked (button);
    }
}
