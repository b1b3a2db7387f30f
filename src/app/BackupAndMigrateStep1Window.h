#pragma once

#include "ui/VeldmarkDialogWindow.h"

class MainTraitement;

/** The critical firmware update that moves the unit's presets: before it, saves the
    unit's 100 presets and checks them against the unit, and only then restarts the unit
    into its update mode; after it, reports the migration. The step it shows is the
    controller's migration step. Exit 0 after Cancel, 1 otherwise. */
class BackupAndMigrateStep1Window : public VeldmarkDialogWindow,
                                    public juce::Timer
{
public:
    BackupAndMigrateStep1Window();
    ~BackupAndMigrateStep1Window() override;

    void showStep();

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}
    void timerCallback() override;
    /** "Cancel" where the step shows it, else its lone "OK". */
    juce::Button* getCancellingButton() override;

    static constexpr int timerPeriodMs = 5;
    /** The controller's asynchronous tasks this window asks for: save the presets, check them. */
    static constexpr int backupTask = 1;
    static constexpr int checkTask = 2;

    int mRunningTask = 0;
    juce::Label mTitleLabel, mMessageLabel, mMessageLabel2;
    juce::TextButton mCancelButton, mStartButton, mIgnoreButton;
    juce::Label mProgressLabel;
    std::unique_ptr<juce::ProgressBar> mProgressBar;
    double mProgress = 0.0;

private:
    void startBackup();
    void runControllerTask (MainTraitement& controller, int task);
    void requestUpdate();
    void backupFailed();
    void close (int exitCode);


    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackupAndMigrateStep1Window)
};
