#include "app/BackupAndMigrateStep1Window.h"

#include "device/FirmwareUpdateRun.h"
#include "device/MainTraitement.h"
#include "device/PresetBackupJob.h"
#include "ui/RemainingTimeText.h"
#include "usb/USBThread.h"

namespace
{
    constexpr int backupSlots = 100;
    constexpr int cancelledStep = 1;
    constexpr const char* supportUrl = "https://support.veldmark-audio.com/";

    MainTraitement* controller() { return MainTraitement::getInstance(); }

    int migrationStep()
    {
        auto* c = controller();
        return c != nullptr ? c->mMigrationStep.load() : 0;
    }

    void setMigrationStep (int step)
    {
        if (auto* c = controller())
            c->mMigrationStep = step;
    }

    juce::String productName()
    {
        switch (controller() != nullptr ? controller()->mProductType.load() : 0)
        {
            case 4:  return "Corvane DXR";
            case 3:  return "Corvane Vanta";
            default: return {};
        }
    }

    void setText (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
    }
}

BackupAndMigrateStep1Window::BackupAndMigrateStep1Window()
    : VeldmarkDialogWindow ({})
{
    const int w = mBody.getWidth();
    mBody.setName ("Firmware update & migration");

    addBodyLabel (mTitleLabel, "Title Label", "Firmware update & migration", mTitleFont, juce::Justification::centred, { 0, 13, w, 23 });
    addBodyLabel (mMessageLabel, "Message Label",
                  "You need to update your Corvane firmware to use with this Duzude!\nPlease note that this new firmware is a critical update.\n\n"
                  "Even though great attention has been put into it, Veldmark Audio Engineering can not guarantee that it will behave exactly as intended.\n"
                  "DO NOT INSTALL THIS UPDATE IF YOU MUST RELY ON THE HARDWARE IN ANY WAY IN THE NEAR FUTURE, FOR A STUDIO OR LIVE SESSION FOR INSTANCE.\n",
                  mTextFont, juce::Justification::horizontallyJustified, { 50, 68, w - 100, 200 });
    addBodyLabel (mMessageLabel2, "Message Label 2", {}, mTextFont, juce::Justification::centredTop, { 50, 238, w - 100, 80 });

    addBodyButton (mCancelButton, "Cancel", { 130, 270, 100, 24 });
    addBodyButton (mStartButton, "Start", { 380, 270, 100, 24 });
    addBodyButton (mIgnoreButton, "Ignore", { 255, 270, 100, 24 });

    addBodyLabel (mProgressLabel, "Progress Bar label", {}, mTextFont, juce::Justification::centred, { 130, 210, 350, 20 });
    mProgressBar = std::make_unique<juce::ProgressBar> (mProgress);
    mProgressBar->setBounds (160, 170, w - 320, 24);
    mBody.addChildComponent (*mProgressBar);

    // Opened again after a Cancel: the user is offered the update anew, and Update works.
    if (migrationStep() == cancelledStep)
        setMigrationStep (0);

    showStep();
}

BackupAndMigrateStep1Window::~BackupAndMigrateStep1Window()
{
    stopTimer();
}

//==============================================================================
void BackupAndMigrateStep1Window::showStep()
{
    const int w = mBody.getWidth();
    const auto product = productName();

    switch (migrationStep())
    {
        case 0: case 2: case 3: case 5: case 6:
            setText (mTitleLabel, "Critical firmware update");
            setText (mMessageLabel, mNote.isNotEmpty() ? mNote : "To enjoy the exciting new features of this update (including the new Arcade mode), you need to update the firmware of your "
                                    + product + ". Please note that this new firmware is a critical update. Your presets will be saved before your device is updated.\n\n"
                                    "Even though great attention has been put into it, Veldmark Audio Engineering can not guarantee that it will behave exactly as intended.\n"
                                    "DO NOT INSTALL THIS UPDATE IF YOU MUST RELY ON THE HARDWARE IN ANY WAY IN THE NEAR FUTURE, FOR A STUDIO OR LIVE SESSION FOR INSTANCE.");
            mMessageLabel.setJustificationType (mNote.isNotEmpty() ? juce::Justification::centred
                                                                   : juce::Justification::horizontallyJustified);
            mMessageLabel.setBounds (50, 60, w - 100, 200);
            // The long offer fits its box only in the smaller face; the bar takes its place while the backup runs.
            mMessageLabel.setFont (mNote.isNotEmpty() ? mTextFont : mSmallFont);
            mMessageLabel.setVisible (mRunningTask == 0);

            if (mRunningTask == 0)
                setText (mMessageLabel2, "Do you want to proceed with the firmware update ?");

            mCancelButton.setButtonText ("Cancel");
            mCancelButton.setBounds (130, 270, 100, 24);
            mCancelButton.setVisible (true);
            mStartButton.setButtonText ("Update");
            mStartButton.setVisible (true);
            mIgnoreButton.setButtonText ("Ignore");
            mIgnoreButton.setVisible (false);
            break;

        case 4:
            setText (mTitleLabel, "Presets backup error");
            setText (mMessageLabel, "An error occurred during your presets backup.\nPlease contact the support!");
            mMessageLabel.setFont (mTextFont);
            mMessageLabel.setVisible (true);
            mMessageLabel.setJustificationType (juce::Justification::centred);
            mMessageLabel2.setVisible (false);
            mCancelButton.setButtonText ("OK");
            mCancelButton.setBounds (255, 270, 100, 24);
            mCancelButton.setVisible (true);
            mStartButton.setVisible (false);
            mIgnoreButton.setVisible (false);
            mProgressBar->setVisible (false);
            setText (mProgressLabel, {});
            break;

        case 7: case 8:
            mCancelButton.setBounds (255, 270, 100, 24);
            mCancelButton.setVisible (true);
            mStartButton.setVisible (false);
            mIgnoreButton.setVisible (false);
            break;

        case 9:
            setText (mTitleLabel, "Your " + product + " is now up-to-date!!");
            setText (mMessageLabel, "This update gives you access to two modes : Arcade or Simulation. The new Arcade mode allows a simplified and more intuitive edition of the audio parameters, while the Simulation mode correspond to the usual functionalities of the "
                                    + product + ". \nThe preset memory or your " + product
                                    + " has been extended to 128 presets, each of them can be individually set as Arcade or Simulation. The 28 additional presets have been copied from your existing preset memory and converted to Arcade mode, to give you a quick look of this new mode.");
            mMessageLabel.setJustificationType (juce::Justification::horizontallyJustified);
            setText (mMessageLabel2, {});
            mCancelButton.setButtonText ("Cancel");
            mCancelButton.setVisible (false);
            mStartButton.setButtonText ("Go to the Preset Manager");
            mStartButton.setBounds (255, 270, 200, 24);
            mStartButton.setVisible (true);
            mIgnoreButton.setButtonText ("OK");
            mIgnoreButton.setBounds (130, 270, 100, 24);
            mIgnoreButton.setVisible (true);
            break;

        case 10:
            setText (mMessageLabel, "It appears that all the presets were not correctly migrated. Contact support at "
                                    + juce::String (supportUrl) + " for more information.\n");
            mMessageLabel.setJustificationType (juce::Justification::centred);
            setText (mMessageLabel2, "Click OK to close this window.");
            mCancelButton.setButtonText ("Cancel");
            mCancelButton.setVisible (false);
            mStartButton.setButtonText ("Overwrite");
            mStartButton.setVisible (false);
            mIgnoreButton.setButtonText ("OK");
            mIgnoreButton.setVisible (true);
            break;

        default:
            break;
    }
}

void BackupAndMigrateStep1Window::close (int exitCode)
{
    // A window that is no longer modal ignores the second exit.
    mAnswered = true;
    stopTimer();
    setBusyCursor (this, false);
    exitModalState (exitCode);
}

void BackupAndMigrateStep1Window::buttonClicked (juce::Button* button)
{
    if (button == &mCancelButton)
    {
        setMigrationStep (cancelledStep);
        close (0);
    }
    else if (button == &mStartButton)
    {
        switch (migrationStep())
        {
            // Every offer saves and checks the presets first: an update without a verified
            // backup is the loss this window exists to prevent.
            case 0: case 2: case 3: case 4: case 5: case 6:
                startBackup();
                break;

            case 9:
                setMigrationStep (11);
                close (1);
                break;

            default:
                break;
        }
    }
    else if (button == &mIgnoreButton)
    {
        close (1);
    }
    else
    {
        VeldmarkDialogWindow::buttonClicked (button);
        return;
    }

    showStep();
}

juce::Button* BackupAndMigrateStep1Window::getCancellingButton()
{
    if (mCancelButton.isVisible())
        return &mCancelButton;

    if (mIgnoreButton.isVisible() && mIgnoreButton.getButtonText() == "OK")
        return &mIgnoreButton;

    return nullptr;
}

void BackupAndMigrateStep1Window::startBackup()
{
    auto* c = controller();

    // Only one backup at a time: a second press waits for the first to end.
    if (mRunningTask != 0 || c == nullptr)
        return;

    // Without its unit the backup could only fail, and say so as an error of the backup.
    if (! isUnitLinked())
    {
        mNote = notConnectedText;
        return;
    }

    mNote.clear();
    mUnitLossesAtStart = c->mUnitLosses.load();
    mLinkRestartsAtStart = c->mLinkRestarts.load();
    mProgress = 0.0;
    mProgressBar->setVisible (true);
    mStartButton.setEnabled (false);
    mMessageLabel.setVisible (false);
    setText (mMessageLabel2, "Saving presets...");
    setBusyCursor (this, true);
    runControllerTask (*c, backupTask);
}

void BackupAndMigrateStep1Window::runControllerTask (MainTraitement& c, int task)
{
    // The controller runs the task from its own asynchronous update; the timer follows it.
    mRunningTask = task;
    c.mBackupState = (int) PresetBackupJob::State::running;
    c.mBackupSlot = -1;
    c.requestAsyncTask (task);
    startTimer (timerPeriodMs);
}

void BackupAndMigrateStep1Window::timerCallback()
{
    auto* c = controller();

    if (c == nullptr || mRunningTask == 0)
        return;

    const auto state = (PresetBackupJob::State) c->mBackupState.load();
    const auto progress = (c->mBackupSlot.load() + 1) / (double) backupSlots;

    if (progress != mProgress)
        mProgress = juce::jlimit (0.0, 1.0, progress);

    const auto remainingMs = c->mBackupRemainingMs.load();
    setText (mProgressLabel, remainingMs > 0 ? RemainingTimeText::format ((remainingMs + 999) / 1000) : juce::String());

    // The task's job publishes its end; nothing is taken from a job that has not ended.
    const bool jobEnded = c->mPresetBackupJob == nullptr || c->mPresetBackupJob->isFinished();

    if (! jobEnded || state == PresetBackupJob::State::running || c->mAsyncTask.load() != 0)
        return;

    if (state != PresetBackupJob::State::done)
        return backupFailed();

    if (mRunningTask == backupTask)
    {
        setText (mMessageLabel2, "Checking presets backup...");
        mProgress = 0.0;
        runControllerTask (*c, checkTask);
        return;
    }

    // Saved and checked against the unit: the update may go ahead.
    stopTimer();
    mRunningTask = 0;
    c->noteMigrationBackupVerified();
    requestUpdate();
    showStep();
}

bool BackupAndMigrateStep1Window::isUnitLinked() const
{
    auto* c = controller();
    auto* writer = findUsbWriteThread();
    // Its preset names name the backup's files: a unit just linked again is ready once they came.
    return c != nullptr && writer != nullptr && writer->connected.load() && ! writer->linkDown.load()
        && c->mDeviceInfoReceived.load() != 0 && c->mPresetNamesReceived.load() != 0;
}

bool BackupAndMigrateStep1Window::wasLinkLostSinceStart() const
{
    auto* c = controller();
    return c == nullptr || c->mUnitLosses.load() != mUnitLossesAtStart || c->mLinkRestarts.load() != mLinkRestartsAtStart
        || ! isUnitLinked();
}

void BackupAndMigrateStep1Window::stopRunningTask()
{
    stopTimer();
    const int task = std::exchange (mRunningTask, 0);

    if (auto* c = controller(); c != nullptr && task != 0)
    {
        // A task asked for and not yet begun is not begun; one under way ends here.
        int asked = task;
        c->mAsyncTask.compare_exchange_strong (asked, 0);

        if (c->mPresetBackupJob != nullptr)
            c->mPresetBackupJob->abandon();
    }
}

void BackupAndMigrateStep1Window::showUnitGone (const juce::String& note)
{
    mNote = note;
    setMigrationStep (0);
    mProgress = 0.0;
    mProgressBar->setVisible (false);
    setText (mProgressLabel, {});
    mStartButton.setEnabled (true);
    setBusyCursor (this, false);
    showStep();
}

void BackupAndMigrateStep1Window::unitChanged (UnitWatch::Change change)
{
    // Closed on the update asked for, the window may still be heard of the unit's restart
    // into its update mode before it is gone: that restart is no Cancel.
    if (mAnswered || change == UnitWatch::Change::back || change == UnitWatch::Change::arrived)
        return;

    const bool working = mRunningTask != 0;
    stopRunningTask();

    // The backup given up already says why; a unit in its place ends the window.
    if (change == UnitWatch::Change::gone && (working || mNote == unitGoneText))
    {
        showUnitGone (unitGoneText);
        return;
    }

    // As its own buttons close it: the report of a finished update as its OK, the rest as Cancel.
    const auto step = migrationStep();

    if (step == 9 || step == 10)
    {
        close (1);
        return;
    }

    setMigrationStep (cancelledStep);
    close (0);
}

void BackupAndMigrateStep1Window::backupFailed()
{
    // A unit pulled (or a link restarted) makes the backup fail, often before the window hears
    // of it: not an error of the backup, and nothing was written to the unit.
    if (wasLinkLostSinceStart())
    {
        stopRunningTask();
        showUnitGone (unitGoneText);
        return;
    }

    stopTimer();
    mRunningTask = 0;
    setMigrationStep (4);
    setText (mMessageLabel2, "Presets backup Error...");
    mStartButton.setEnabled (true);
    setBusyCursor (this, false);
    showStep();
}

void BackupAndMigrateStep1Window::requestUpdate()
{
    auto* c = controller();
    setMigrationStep (7);

    if (c != nullptr)
    {
        // In its update mode already, the unit needs no command 3: the update screen takes over.
        if (c->mLinkMode.load() == 2)
        {
            c->requestFirmwareUpdateMode();
        }
        else
        {
            FirmwareUpdateRun::noteRequested (*c);
            c->mFirmwareUpdateStart = 1;
        }
    }

    close (1);
}
