/*
 * Shows the cabinets the update thread still has queued and runs their download from the dialog.
 * Download requests a pass and starts a timer that copies the thread's progress into the window.
 * When the pass ends, the update thread posts to the message thread, which reads the queue again:
 * names still there mean a retry, an empty queue means success. mState is 1 until that success and
 * 3 after it, and it decides what the timer and the Later button do.
 */
#include "app/DownloadMissingCabWindow.h"

#include "ui/EmbeddedArt.h"
#include "ui/RemainingTimeText.h"
#include "web/InternetInfosThread.h"

namespace
{
    /** The names of the cabinet items the update thread still has queued, in its order;
        with withoutExtension, each as a file name without its extension. */
    juce::StringArray queuedCabinetNames (bool withoutExtension)
    {
        // The names are copied under the list's lock, so callers can work on them without holding
        // up the update thread.
        auto& updates = getDownloadUpdateThread();
        const juce::ScopedLock sl (updates.itemLock);
        juce::StringArray names;

        for (const auto& item : updates.cabinetItems)
        {
            auto name = item.name;

            if (withoutExtension)
            {
                name = name.fromLastOccurrenceOf ("/", false, false);

                // Above 0, not -1, so a name whose only dot comes first is kept whole:
                // "amps/Twin.v2.cab" gives "Twin.v2", while ".cab" stays ".cab".
                if (name.lastIndexOfChar ('.') > 0)
                    name = name.upToLastOccurrenceOf (".", false, false);
            }

            names.add (name);
        }

        return names;
    }
}

DownloadMissingCabWindow::DownloadMissingCabWindow()
    : VeldmarkDialogWindow ("Download missing Veldmark Cabinets")
{
    const int w = mBody.getWidth();

    addBodyLabel (mTitleLabel, "Title", "Download missing Veldmark Cabinets", mTitleFont, juce::Justification::centred, { 0, 23, w, 23 });
    addBodyLabel (mMessageLabel, "Label", "The following cabinets are missing. Do you want to download them ?", mTextFont,
                  juce::Justification::centred, { 30, 60, w - 60, 24 });
    hideSocialButtons();

    mCabinetListEditor.setName ("List Of Cabinets");
    mCabinetListEditor.setFont (mTextFont);
    mCabinetListEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::black);
    mCabinetListEditor.setMultiLine (true, true);
    mCabinetListEditor.setIndents (1, 1);
    mCabinetListEditor.setReadOnly (true);
    mCabinetListEditor.setCaretVisible (false);
    mCabinetListEditor.setMouseCursor (juce::MouseCursor::NormalCursor);
    mCabinetListEditor.setBounds (200, 90, w - 400, 112);
    // Half the arrow picture's width but at least 8: 30 gives 15, while 10, or a picture that is
    // not found, gives 8.
    mCabinetListEditor.setScrollBarThickness (juce::jmax (8, EmbeddedArt::findImage ("scroll_up_png").getWidth() / 2));
    auto names = queuedCabinetNames (true);
    names.sort (true);
    mCabinetListEditor.setText (names.joinIntoString ("\n"), false);
    mBody.addAndMakeVisible (mCabinetListEditor);

    addBodyLabel (mProgressLabel, "Progress Bar label", {}, mTextFont, juce::Justification::centred, { 130, 210, 350, 20 });
    // The bar keeps a reference to mProgress, so the timer only has to write the member to move
    // it.
    mProgressBar = std::make_unique<juce::ProgressBar> (mProgress);
    mProgressBar->setBounds (130, 240, 350, 20);
    mBody.addChildComponent (*mProgressBar);

    addBodyLabel (mErrorLabel, "Error label", {}, mTextFont, juce::Justification::topLeft, { 90, 210, w - 180, 80 });
    mErrorLabel.setColour (juce::Label::textColourId, juce::Colour (0xFFFF0000));

    addBodyButton (mLaterButton, "Later", { 130, 270, 100, 24 });
    addBodyButton (mDownloadButton, "Download", { 380, 270, 100, 24 });
    setCancellingButton (&mLaterButton);

    // Comes last, so the controls exist before the update thread can report to this window.
    getDownloadUpdateThread().addListener (this);
}

DownloadMissingCabWindow::~DownloadMissingCabWindow()
{
    // After this returns the thread calls nothing here; a result already posted finds the window gone.
    getDownloadUpdateThread().removeListener (this);
    stopTimer();
}

void DownloadMissingCabWindow::grabInitialFocus()
{
    takeFocusIfShowing (mDownloadButton);
}

void DownloadMissingCabWindow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    (mState == 3 ? mLaterButton : mDownloadButton).triggerClick();
}

void DownloadMissingCabWindow::buttonClicked (juce::Button* button)
{
    if (button == &mLaterButton && mState == 3)
    {
        // The "OK" under the word of success.
        if (! mClosed)
        {
            // Set before leaving, so a click and a unit change that both arrive end the modal
            // state only once.
            mClosed = true;
            exitModalState (18);
        }
    }
    else if (button == &mLaterButton)
    {
        getInternetInfosThread().requestProductInfos();
        stopTimer();

        if (! mClosed)
        {
            mClosed = true;
            exitModalState (0);
        }
    }
    else if (button == &mDownloadButton)
    {
        mErrorLabel.setText ({}, juce::dontSendNotification);
        mProgress = 0.0;
        mProgressBar->setVisible (true);
        // Both buttons stay off during the pass, so a second one can't be started from here;
        // showPassResult turns them on again if names are left.
        mLaterButton.setEnabled (false);
        mDownloadButton.setEnabled (false);
        auto& updates = getDownloadUpdateThread();
        updates.requestImpulseDownload();
        updates.start();
        startTimer (timerPeriodMs);
    }
    else
    {
        VeldmarkDialogWindow::buttonClicked (button);
    }
}

void DownloadMissingCabWindow::unitChanged (UnitWatch::Change change)
{
    // Calling the handler directly works even while Later is disabled by a running download. After
    // success the same call exits with 18 instead of 0.
    if (change == UnitWatch::Change::gone || change == UnitWatch::Change::replaced)
        buttonClicked (&mLaterButton);
}

void DownloadMissingCabWindow::timerCallback()
{
    if (mState == 1)
    {
        auto& updates = getDownloadUpdateThread();
        mProgress = updates.mProgress.load();
        const auto seconds = updates.mSecondsRemaining.load();
        // A negative time means there is no estimate, so none is shown. Otherwise it is rounded
        // up: 3.2 seconds is passed on as 4.
        mProgressLabel.setText ("Downloading cabinets..." + (seconds >= 0.0 ? " " + RemainingTimeText::format ((juce::int64) std::ceil (seconds))
                                                                            : juce::String()),
                                juce::dontSendNotification);
        return;
    }

    // Reached only once mState has left 1; stopping the timer first makes showSuccess run a single
    // time.
    stopTimer();
    setBusyCursor (this, false);

    if (mState == 3 && ! mClosed)
        showSuccess();
}

void DownloadMissingCabWindow::showSuccess()
{
    // The user is told the cabinets are in before the window goes; its "OK" closes it with 18.
    mMessageLabel.setText (successText, juce::dontSendNotification);
    mDownloadButton.setVisible (false);
    mLaterButton.setButtonText ("OK");
    // Centred between the outer edges of the two former buttons: (130 + 480) / 2 - 50 = 255.
    mLaterButton.setBounds (255, 270, 100, 24);
    mLaterButton.setEnabled (true);
    takeFocusIfShowing (mLaterButton);
    repaint();
}

void DownloadMissingCabWindow::downloadFinished()
{
    auto& updates = getDownloadUpdateThread();

    // Only the end of a pass that downloaded cabinets concerns this window.
    if (! updates.isImpulseDownloadPending())
        return;

    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<DownloadMissingCabWindow> (this)]
    {
        if (safe != nullptr)
            safe->showPassResult();
    });
}

void DownloadMissingCabWindow::showPassResult()
{
    // Success is judged by what is left in the queue, not by an error code. The names keep their
    // path and extension here, in queue order, unlike the sorted short names of the first list.
    const auto left = queuedCabinetNames (false);
    mProgressBar->setVisible (false);
    mProgressLabel.setVisible (false);

    if (left.isEmpty())
    {
        // Only the state changes here; the next timer tick, at most about 50 ms later, sees it and
        // calls showSuccess.
        mState = 3;
        return;
    }

    mMessageLabel.setText (left.size() == 1 ? "Failed to download this cab file. Do you want to try again?"
                                            : "Failed to download these cab files. Do you want to try again?",
                           juce::dontSendNotification);
    mCabinetListEditor.setText (left.joinIntoString ("\n") + "\n", false);
    // mState is still 1 on this path, so Later exits with 0 and Download starts another pass.
    mLaterButton.setEnabled (true);
    mDownloadButton.setEnabled (true);
    repaint();
}
