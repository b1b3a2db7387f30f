#pragma once

#include "app/UnitWatch.h"
#include "ui/VeldmarkDialogWindow.h"

class MainTraitement;

/** The critical firmware update that moves the unit's presets: before it, saves the
    unit's 100 presets and checks them against the unit, and only then restarts the unit
    into its update mode; after it, reports the migration. The step it shows is the
    controller's migration step. Exit 0 after Cancel, 1 otherwise.

    When the unit goes, the window closes as its Cancel (or, after the update, its OK) would;
    a backup under way is given up instead, and the window says so and offers it again. */
class BackupAndMigrateStep1Window : public VeldmarkDialogWindow,
                                    public juce::Timer,
                                    public UnitBoundWindow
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
    void unitChanged (UnitWatch::Change change) override;

    static constexpr int timerPeriodMs = 5;
    static constexpr const char* unitGoneText = "Your Corvane was disconnected during the presets backup. Nothing was written to it.\n\n"
                                                "Connect it again and press Update: its presets are saved again before its firmware is updated.";
    static constexpr const char* notConnectedText = "Your Corvane is not connected. Connect it and press Update again.";
    static constexpr const char* askingText = "Asking the update service for the firmware...";
    static constexpr const char* downloadingText = "Downloading the firmware...";
    static constexpr const char* downloadErrorText = "Firmware download error. Press Update to try again or contact support at ";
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
    /** The presets are saved and checked but the computer holds no firmware for the unit: the
        firmware the update service lists is fetched, or the window says how to get one. */
    void findFirmware();
    void followFirmware();
    void showFirmwareStage();
    /** No firmware on the computer and none to download: what the window says instead. */
    juce::String noFirmwareText() const;
    void backupFailed();
    void close (int exitCode);
    /** Gives up the backup or check under way; nothing more is asked of the unit. */
    void stopRunningTask();
    /** The offer again, with the note in place of its text. */
    void showUnitGone (const juce::String& note);
    bool isUnitLinked() const;
    /** The unit pulled, or its link restarted, since the backup started: its answers were lost. */
    bool wasLinkLostSinceStart() const;

    /** Said in place of the offer until the next backup starts. */
    juce::String mNote;
    /** Set once the window has given its answer: what the unit does afterwards (the restart
        an update asks for) is no longer the window's to answer. */
    bool mAnswered = false;
    /** Where the search for a firmware stands once the backup is done and none was on the computer. */
    enum class FirmwareStage { none, asking, downloading, downloadFailed, notFound };
    FirmwareStage mFirmwareStage = FirmwareStage::none;
    /** This window saved and checked the unit's presets: Update goes on to the firmware. */
    bool mBackupVerified = false;
    /** The firmware check this window asked for itself, once for each Update. */
    bool mListAsked = false;
    /** A download of this window ended whole: the firmware found missing after it is not fetched again. */
    bool mDownloaded = false;
    int mUnitLossesAtStart = 0;
    int mLinkRestartsAtStart = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackupAndMigrateStep1Window)
};
