#pragma once

#include "app/UnitWatch.h"
#include "device/FirmwarePackages.h"
#include "ui/VeldmarkDialogWindow.h"
#include "ui/VeldmarkMessageWindow.h"

#include <functional>

/** Offers a new program or firmware version found by the update thread, downloads it
    with progress and leads the firmware on to the unit's update mode. Modes: 0 program
    download, 1 program on the computer, 2 firmware download, 3 firmware install,
    4 firmware required (kept as 3), 5 nothing new. Exit 1 after a completed download
    or once the unit is back in its update mode, else 0.

    A firmware window is about the unit linked when it opened: when that unit goes the
    offer closes as its Later would; once the user has started a download or an install,
    the window says the unit was disconnected and offers to install when it is back. A
    download that failed brings the offer back, with the reason and both buttons.
    Another unit in its place closes it as Later. */
class UpdateWindow : public VeldmarkDialogWindow,
                     public juce::Timer,
                     public UnitBoundWindow
{
public:
    UpdateWindow (int mode, bool showStartupSwitch);
    ~UpdateWindow() override;

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void timerCallback() override;
    void unitChanged (UnitWatch::Change change) override;

    /** Runs instead of command 3 when the unit must have its presets saved first. */
    static void setBackupRunner (std::function<void()> runner);

    /** The message that names the installer when its folder could not be opened: the path
        breaks only between its folders, every name whole. */
    static std::unique_ptr<VeldmarkMessageWindow> createInstallerFolderMessage (const juce::File& installer);

    /** Once a firmware download has completed the window asks "Firmware update : Do you
        want to proceed ?" itself, with Cancel (left) and OK (right). */
    bool isAskingToProceed() const noexcept { return mAskingToProceed; }

    static constexpr int timerPeriodMs = 50;
    static constexpr const char* supportUrl = "https://support.veldmark-audio.com/";
    static constexpr const char* programText = "To proceed, please restart your Device while keeping the button \"PROGRAM\" pushed.";
    static constexpr const char* folderNotOpenedText = "The folder could not be opened. The new Corvane Duzude installer is here:";
    static constexpr const char* unitGoneText = "Your Corvane was disconnected; nothing was written to it. Connect it and press Install.";
    static constexpr const char* unitGoneWhileDownloadingText = "Your Corvane was disconnected; nothing was written to it.\n"
                                                                "The firmware goes on downloading: connect your Corvane to install it.";

    juce::Label mTitleLabel, mMessageLabel, mErrorLabel;
    juce::TextButton mLaterButton, mActionButton;
    juce::TextEditor mChangeLogEditor;
    std::unique_ptr<juce::ToggleButton> mStartupToggle;
    juce::Label mProgressLabel;
    std::unique_ptr<juce::ProgressBar> mProgressBar;
    double mProgress = 0.0;
    juce::ImageComponent mRebootImage;
    int mMode = 0;

private:
    void saveStartupSwitch();
    void close (int exitCode);
    bool packageReady();
    /** Turns the window into the download of the package's files as the service lists them
        (only what differs is fetched); false when no list named them. */
    bool offerDownloadAgain (const FirmwarePackages::UpdatePackage& package);
    bool restartUnit();
    void askToProceed();
    void proceedAnswered (bool proceed);
    void showInstallAfterDownload();
    void openProgramFolder();
    void watchFolderLaunch();
    void sayWhereTheInstallerIs();
    void showProgramWait();
    void checkUnitInUpdateMode();
    void failDownload (const juce::String& text);
    void showError (const juce::String& text);
    void showDownloadProgress();
    void followProgramDownload();
    void followFirmwareDownload();

    bool downloadEndedUnfinished();
    void declineAndClose();
    bool isUnitLinked() const;
    void showUnitGoneDuringDownload (bool gone);

    bool mClosed = false;
    bool mAskingToProceed = false;
    bool mOfferedAgain = false;           // the last package check turned the window into a download

    // The unit the window is about, as it was when the window opened.
    const bool mAboutUnit;
    int mUnitModel = 0;
    juce::String mUnitSerial;
    bool mPastOffer = false;              // Download or Install was pressed
    bool mUnitGone = false;
    bool mWaitingForUpdateMode = false;   // the restart with "PROGRAM" held was asked for
    int mFolderWatchTicks = -1;           // ticks since the installer's folder was handed over; -1 none

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateWindow)
};
