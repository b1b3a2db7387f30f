/*
 * Holds the user in a modal window during a browser purchase and offers a copyable address when
 * the launch fails. noteBrowserLaunch() leaves a note in a shared static, which the next
 * constructor takes and clears, so it has to be called before the window is built. A noted failure
 * shows the address at once; otherwise a timer asks the launcher for a while, since a failure may
 * come late. Both ways meet in showLaunchFailure().
 */
#include "screens/store/CheckOutWindow.h"

#include "ui/BrowserLauncher.h"
#include "ui/EmbeddedArt.h"

namespace
{
    constexpr int contentWidth = VeldmarkDialogWindow::contentWidth;
    constexpr int waitFrames = 31;
    constexpr int waitStepMs = 100;
    // Past these looks the launcher has handed the page over.
    constexpr int watchTicks = 20;

    struct LaunchNote
    {
        juce::URL address;
        // True by default, so a window built without a note starts in the waiting state; its
        // address is empty then, and the launcher is not watched.
        bool opened = true;
    };

    LaunchNote& lastLaunch()
    {
        static LaunchNote note;
        return note;
    }
}

void CheckOutWindow::noteBrowserLaunch (const juce::URL& address, bool opened)
{
    lastLaunch() = { address, opened };
}

CheckOutWindow::CheckOutWindow()
    : VeldmarkDialogWindow ("Check Out Window")
{
    addBodyLabel (mTitleLabel, "Title", "Your Veldmark Vendory", mTitleFont, juce::Justification::centred,
                  { 0, 23, contentWidth, 23 });
    addBodyLabel (mTextLabel, "Text Label", waitText, mTextFont, juce::Justification::centredTop,
                  { 80, 55, contentWidth - 160, 150 });

    const auto strip = EmbeddedArt::findImage ("loading_circlelist6_png");
    mWaitIcon.setImage (strip, waitFrames);
    mWaitIcon.setBounds (280, 210, juce::roundToInt (mWaitIcon.getFrameWidth() * 0.7),
                         juce::roundToInt (mWaitIcon.getFrameHeight() * 0.7));
    mBody.addAndMakeVisible (mWaitIcon);
    mWaitIcon.startTimer (waitStepMs);

    // The address, selectable, for a user whose browser did not open.
    mAddressEditor.setName ("Address");
    mAddressEditor.setFont (mSmallFont);
    mAddressEditor.setMultiLine (true, true);
    mAddressEditor.setReadOnly (true);
    mAddressEditor.setCaretVisible (false);
    mAddressEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::black);
    mAddressEditor.setBounds (60, 125, contentWidth - 120, 100);
    mBody.addChildComponent (mAddressEditor);

    addBodyButton (mCancelButton, "Cancel", { 255, 270, 100, 24 });
    setCancellingButton (&mCancelButton);

    auto& note = lastLaunch();
    mAddress = note.address.toString (true);
    const bool opened = note.opened;
    // Cleared once read, or a later window without a launch of its own would show this address or
    // failure.
    note = {};

    if (! opened)
        showLaunchFailure();
    else if (mAddress.isNotEmpty())
        startTimer (watchPeriodMs);
}

CheckOutWindow::~CheckOutWindow()
{
    stopTimer();
    mWaitIcon.stopTimer();
}

void CheckOutWindow::timerCallback()
{
    // With 250 ms between looks, 20 looks take 5 seconds. Looks 1 to 19 return and keep the timer
    // running; a failure or the 20th look goes on to stop it.
    if (BrowserLauncher::getInstance().hasLastLaunchFailed())
        showLaunchFailure();
    else if (++mTicksWatched < watchTicks)
        return;

    stopTimer();
}

void CheckOutWindow::showLaunchFailure()
{
    stopTimer();
    mWaitIcon.stopTimer();
    mWaitIcon.setVisible (false);
    mTextLabel.setText (failureText, juce::dontSendNotification);
    // At its first height of 150 the text would reach from y 55 to 205, over the address at 125;
    // at 60 it ends at 115.
    mTextLabel.setSize (mTextLabel.getWidth(), 60);
    mAddressEditor.setText (mAddress, false);
    mAddressEditor.setVisible (true);
    // It is still the same button, so a click exits with 0 as before.
    mCancelButton.setButtonText ("Close");
}

void CheckOutWindow::buttonClicked (juce::Button* button)
{
    if (button == &mCancelButton)
        exitModalState (0);
    else
        VeldmarkDialogWindow::buttonClicked (button);
}
