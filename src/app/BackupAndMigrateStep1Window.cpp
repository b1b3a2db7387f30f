#include "app/BackupAndMigrateStep1Window.h"

#include "device/FirmwarePackages.h"
#include "device/MainTraitement.h"
#include "device/PresetBackupJob.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/RemainingTimeText.h"
#include "usb/USBThread.h"
#include "web/DownloadUpdateThread.h"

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

    constexpr int firmwareTimerPeriodMs = 50;
    const juce::String savedText ("Your presets are saved and checked.");

    /** The update service's firmware for a unit of that model, when its last list named one
        the update screen takes. */
    bool isListedFirmwareFor (const DownloadItem& item, int model)
    {
        if (item.kind != DownloadItem::firmware || item.url.isEmpty() || item.file == juce::File())
            return false;

        const FirmwareVersion version { item.version.upToFirstOccurrenceOf (".", false, false).getIntValue(),
                                        item.version.fromFirstOccurrenceOf (".", false, false).getIntValue() };
        const auto second = getDownloadUpdateThread().getNumFirmwareFiles() > 1 ? getDownloadUpdateThread().getFirmwareItem (1).file
                                                                                  : juce::File();
        return FirmwarePackages::screenTakes (model, version, item.file.getFileName(), second.getFileName());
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
            if (mFirmwareStage != FirmwareStage::none)
            {
                showFirmwareStage();
                break;
            }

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
                // Saved and checked by this window already: Update goes on to the firmware.
                if (mBackupVerified && mRunningTask == 0)
                {
                    mListAsked = false;
                    mDownloaded = false;
                    requestUpdate();
                    return;
                }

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
    if (mFirmwareStage == FirmwareStage::asking || mFirmwareStage == FirmwareStage::downloading)
    {
        followFirmware();
        return;
    }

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
    mBackupVerified = true;
    c->noteMigrationBackupVerified();
    requestUpdate();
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

    // In its update mode already, the unit is sent no command 3: the update screen takes over.
    if (c != nullptr && c->requestFirmwareUpdateMode() == MainTraitement::FirmwareRestart::noPackage)
    {
        // Nothing to write into it: it is not restarted, and the window goes on to find a firmware.
        findFirmware();
        return;
    }

    mFirmwareStage = FirmwareStage::none;
    setMigrationStep (7);
    close (1);
    showStep();
}

void BackupAndMigrateStep1Window::findFirmware()
{
    auto* c = controller();

    if (c == nullptr || mAnswered)
        return;

    auto& updates = getDownloadUpdateThread();
    stopTimer();

    if (! mDownloaded && isListedFirmwareFor (updates.getFirmwareItem (0), c->mProductType.load()))
    {
        {
            // Fetched again whatever the last word on it was (declined, failed, or no longer here).
            const juce::ScopedLock sl (updates.itemLock);

            for (auto& item : updates.firmwareItems)
                if (item.kind == DownloadItem::firmware)
                    item.state = DownloadItem::newerAvailable;
        }

        updates.requestFirmwareDownload();
        updates.start();
        mFirmwareStage = FirmwareStage::downloading;
        mProgress = 0.0;
    }
    else if (updates.isFirmwareListAwaited() || ! mListAsked)
    {
        // The service's list names the firmware to fetch: asked for once more at each Update.
        if (! mListAsked && ! updates.isFirmwareListAwaited())
        {
            updates.requestFirmwareCheck();
            c->mFirmwareCheckRequested = 1;
            updates.start();
        }

        mListAsked = true;
        mFirmwareStage = FirmwareStage::asking;
    }
    else
    {
        mFirmwareStage = FirmwareStage::notFound;
    }

    if (mFirmwareStage == FirmwareStage::asking || mFirmwareStage == FirmwareStage::downloading)
        startTimer (firmwareTimerPeriodMs);

    showStep();
}

void BackupAndMigrateStep1Window::followFirmware()
{
    auto& updates = getDownloadUpdateThread();

    if (mFirmwareStage == FirmwareStage::asking)
    {
        if (! updates.isFirmwareListAwaited())
            findFirmware();

        return;
    }

    mProgress = juce::jlimit (0.0, 1.0, (double) updates.mProgress.load());
    const auto seconds = updates.mSecondsRemaining.load();
    setText (mProgressLabel, seconds >= 0.0 ? RemainingTimeText::format ((juce::int64) std::ceil (seconds)) : juce::String());

    bool whole = true, failed = false;

    for (int i = 0; i < updates.getNumFirmwareFiles(); ++i)
    {
        const auto state = updates.firmwareItems[(size_t) i].state.load();
        whole = whole && state == DownloadItem::verified;
        failed = failed || state == DownloadItem::failed;
    }

    if (whole)
    {
        stopTimer();
        mDownloaded = true;
        setText (mProgressLabel, {});
        requestUpdate();
        return;
    }

    // The passes ended without the whole firmware: the service refused it or went.
    if (failed || ! updates.isPassActive())
    {
        stopTimer();
        mFirmwareStage = FirmwareStage::downloadFailed;
        setText (mProgressLabel, {});
        showStep();
    }
}

juce::String BackupAndMigrateStep1Window::noFirmwareText() const
{
    auto* c = controller();

    // Downloaded whole, yet not a firmware the update screen can send: the reason is said.
    if (mDownloaded && c != nullptr)
        return c->checkFirmwarePackage().getErrorMessage() + "\nPlease contact support at " + supportUrl;

    const auto folder = c != nullptr ? c->mBinariesFolder.getFullPathName() : juce::String();
    return "No firmware for your " + productName() + " was found on this computer, and none could be downloaded from the update service.\n\n"
           "Connect your computer to the Internet and press Update, or put the firmware's .kfu package in:\n" + folder;
}

void BackupAndMigrateStep1Window::showFirmwareStage()
{
    const int w = mBody.getWidth();
    const bool downloading = mFirmwareStage == FirmwareStage::downloading;
    const bool working = downloading || mFirmwareStage == FirmwareStage::asking;

    setText (mTitleLabel, "Critical firmware update");
    mMessageLabel.setFont (mTextFont);
    mMessageLabel.setJustificationType (juce::Justification::centred);
    mMessageLabel.setBounds (50, 60, w - 100, mFirmwareStage == FirmwareStage::notFound ? 200 : 100);
    mMessageLabel.setVisible (! downloading);
    mMessageLabel2.setVisible (true);
    // Where a package goes is named by its path: it breaks only between its folders.
    CorvaneLookAndFeel::setPathsKeptWhole (mMessageLabel, mFirmwareStage == FirmwareStage::notFound);

    switch (mFirmwareStage)
    {
        case FirmwareStage::asking:
            setText (mMessageLabel, savedText);
            setText (mMessageLabel2, askingText);
            break;

        case FirmwareStage::downloading:
            setText (mMessageLabel2, downloadingText);
            break;

        case FirmwareStage::downloadFailed:
            setText (mMessageLabel, savedText);
            setText (mMessageLabel2, downloadErrorText + juce::String (supportUrl));
            break;

        case FirmwareStage::notFound:
            setText (mMessageLabel, noFirmwareText());
            setText (mMessageLabel2, {});
            break;

        case FirmwareStage::none:
        default:
            break;
    }

    mProgressBar->setVisible (downloading);
    mCancelButton.setButtonText ("Cancel");
    mCancelButton.setBounds (130, 270, 100, 24);
    mCancelButton.setVisible (true);
    mStartButton.setButtonText ("Update");
    mStartButton.setVisible (true);
    mStartButton.setEnabled (! working);
    mIgnoreButton.setVisible (false);
    setBusyCursor (this, working);
}
