#pragma once

#include "app/UnitWatch.h"
#include "ui/VeldmarkDialogWindow.h"
#include "web/DownloadUpdateThread.h"

/** Lists the cabinets the update thread has queued for this computer, downloads them
    through it, and names the ones that failed with a retry. Exit 0 after "Later",
    18 once every cabinet is in. It goes with the unit it was offered for, as its Later
    would (a download under way goes on). */
class DownloadMissingCabWindow : public VeldmarkDialogWindow,
                                 public juce::Timer,
                                 public DownloadUpdateThread::Listener,
                                 public UnitBoundWindow
{
public:
    DownloadMissingCabWindow();
    ~DownloadMissingCabWindow() override;

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void timerCallback() override;
    /** On the update thread: posts the result to the message thread and returns. */
    void downloadFinished() override;
    void grabInitialFocus() override;
    void unitChanged (UnitWatch::Change change) override;

    static constexpr int timerPeriodMs = 50;
    static constexpr const char* successText = "All the missing cabinets have been downloaded.";

    juce::Label mTitleLabel, mMessageLabel, mErrorLabel;
    juce::TextButton mLaterButton, mDownloadButton;
    juce::TextEditor mCabinetListEditor;
    juce::Label mProgressLabel;
    std::unique_ptr<juce::ProgressBar> mProgressBar;
    double mProgress = 0.0;
    int mState = 1;

private:
    void showPassResult();
    void showSuccess();

    bool mClosed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadMissingCabWindow)
};
