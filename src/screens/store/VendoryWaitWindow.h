#pragma once

#include "ui/VeldmarkDialogWindow.h"
#include "web/InternetInfosThread.h"

#include <atomic>
#include <memory>

/** Waits for the catalogue thread's pass: exit 1 when it ended with everything loaded; a pass
    that failed shows the error and waits for "Cancel" (exit 0). */
class VendoryWaitWindow : public VeldmarkDialogWindow,
                          public InternetInfosThread::Listener
{
public:
    VendoryWaitWindow();
    ~VendoryWaitWindow() override;

    void buttonClicked (juce::Button* button) override;

    /** The catalogue thread's end of a pass (on its thread): the result is posted to the
        message thread, which never waits for it. */
    void internetInfosFinished();
    void handleStoreInfos() override { internetInfosFinished(); }

    juce::Label mTitleLabel, mExplanationLabel, mErrorLabel;
    double mProgressValue = 0.0;
    std::unique_ptr<juce::ProgressBar> mProgressBar;
    juce::TextButton mCancelButton { "Cancel" };

private:
    void showPassEnd();
    void timerTick();

    struct Poll;
    std::unique_ptr<Poll> mPoll;
    std::shared_ptr<std::atomic<bool>> mAlive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VendoryWaitWindow)
};
