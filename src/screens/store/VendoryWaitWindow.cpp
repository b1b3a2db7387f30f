/*
 * Shows a progress bar while the catalogue thread runs its pass, then closes with 1 or stays open
 * with an error. Progress is pulled: a timer copies the thread's atomic value into mProgressValue,
 * which the bar displays. The end of a pass is pushed: the thread calls internetInfosFinished,
 * which posts showPassEnd to the message thread. The components are therefore touched on the
 * message thread alone, and the shared mAlive flag makes a post that arrives after the window's
 * destruction do nothing.
 */
#include "screens/store/VendoryWaitWindow.h"

#include "app/MainComponent.h"

namespace
{
    constexpr int contentWidth = VeldmarkDialogWindow::contentWidth;
    constexpr int progressPollMs = 50;
}

/** Copies the catalogue thread's progress into the bar's value on the message thread. */
struct VendoryWaitWindow::Poll : juce::Timer
{
    explicit Poll (VendoryWaitWindow& w) : window (w) { startTimer (progressPollMs); }
    void timerCallback() override { window.timerTick(); }
    VendoryWaitWindow& window;
};

VendoryWaitWindow::VendoryWaitWindow()
    : VeldmarkDialogWindow ("Vendory Info Loading...")
{
    addBodyLabel (mTitleLabel, "Title", "Vendory Info Loading...", mTitleFont, juce::Justification::centred,
                  { 0, 23, contentWidth, 23 });
    addBodyLabel (mExplanationLabel, "Explanation 1", "Please wait for all the vendory info to be loaded", mTextFont,
                  juce::Justification::centred, { 30, 60, contentWidth - 60, 160 });
    mExplanationLabel.setMinimumHorizontalScale (1.0f);

    mProgressBar = std::make_unique<juce::ProgressBar> (mProgressValue);
    mProgressBar->setBounds (160, 170, contentWidth - 320, 24);
    mBody.addAndMakeVisible (*mProgressBar);

    // The small font: the error names the support address, which must show whole.
    addBodyLabel (mErrorLabel, "Error label", {}, mSmallFont, juce::Justification::topLeft,
                  { 160, 200, contentWidth - 320, 60 });
    mErrorLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff0000));

    addBodyButton (mCancelButton, "Cancel", { 255, 270, 100, 24 });
    mCancelButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    setCancellingButton (&mCancelButton);

    for (juce::Component* c : { (juce::Component*) &mContent, (juce::Component*) &mExplanationLabel,
                                (juce::Component*) mProgressBar.get(), (juce::Component*) &mTitleLabel,
                                (juce::Component*) &mErrorLabel })
        c->setMouseCursor (juce::MouseCursor::WaitCursor);

    mPoll = std::make_unique<Poll> (*this);
    // Registered before the check below, so a pass that ends between the two calls is still
    // reported.
    getInternetInfosThread().addListener (this);

    // A pass that ended before the window existed is reported now.
    internetInfosFinished();
}

// Unregistering comes first so that no further end of a pass is posted; clearing mAlive then
// disarms the posts already queued.
VendoryWaitWindow::~VendoryWaitWindow()
{
    getInternetInfosThread().removeListener (this);
    *mAlive = false;
    mPoll.reset();
}

void VendoryWaitWindow::buttonClicked (juce::Button* button)
{
    if (button == &mCancelButton)
        exitModalState (0);
    else
        VeldmarkDialogWindow::buttonClicked (button);
}

void VendoryWaitWindow::internetInfosFinished()
{
    // The lambda holds its own share of the flag, so it can still read it when the window and its
    // mAlive member are gone.
    auto alive = mAlive;
    juce::MessageManager::callAsync ([this, alive]
    {
        if (alive->load())
            showPassEnd();
    });
}

void VendoryWaitWindow::timerTick()
{
    mProgressValue = getInternetInfosThread().mProgress.load();
}

void VendoryWaitWindow::showPassEnd()
{
    auto& thread = getInternetInfosThread();

    // Only state 2 counts as an ended pass; the check posted by the constructor stops here in any
    // other state.
    if (thread.mState.load() != 2)
        return;

    // Brings the bar to its final value without waiting for the next timer tick.
    mProgressValue = thread.mProgress.load();

    // Exactly 1.0 means everything loaded: a pass that ended at 0.8 shows the error and leaves the
    // window open.
    if (thread.mProgress.load() != 1.0)
    {
        mErrorLabel.setText (juce::String ("Downloading Internet Infos failed. \nPlease contact support at ")
                                 + MainComponent::supportUrl,
                             juce::dontSendNotification);

        for (juce::Component* c : { (juce::Component*) &mContent, (juce::Component*) &mExplanationLabel,
                                    (juce::Component*) mProgressBar.get(), (juce::Component*) &mTitleLabel,
                                    (juce::Component*) &mErrorLabel })
            c->setMouseCursor (juce::MouseCursor::NormalCursor);

        return;
    }

    exitModalState (1);
}
