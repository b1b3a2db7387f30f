#include "app/UpdateWindow.h"

#include "app/ShellWindows.h"
#include "device/FirmwarePackages.h"
#include "device/Log.h"
#include "device/MainTraitement.h"
#include "ui/BrowserLauncher.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/EmbeddedArt.h"
#include "ui/RemainingTimeText.h"
#include "ui/VeldmarkMessageWindow.h"
#include "usb/LinkClock.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"
#include "web/DownloadUpdateThread.h"
#include "web/ListedFirmware.h"

namespace
{
    std::function<void()>& backupRunner()
    {
        static std::function<void()> runner;
        return runner;
    }

    MainTraitement* controller() { return MainTraitement::getInstance(); }

    juce::String versionText (int major, int minor)
    {
        return juce::String (major) + "." + juce::String (minor).paddedLeft ('0', 2);
    }

    juce::String megabytes (juce::int64 bytes)
    {
        return juce::String ((double) bytes / (1024.0 * 1024.0), 1);
    }

    constexpr int unitSettleMs = 1000;
    // A launcher that finds no program to open a folder with gives up within moments.
    constexpr int folderWatchLimitMs = 5000;

    bool restartsItself (int model) { return model == 3 || model == 4 || model == 6; }

    const juce::String notConnectedText ("Your Corvane is not connected. Connect it and press Install again.");
}

void UpdateWindow::setBackupRunner (std::function<void()> runner)
{
    backupRunner() = std::move (runner);
}

UpdateWindow::UpdateWindow (int mode, bool showStartupSwitch)
    : VeldmarkDialogWindow ("Update Window"), mAboutUnit (mode == 2 || mode == 3 || mode == 4)
{
    const int w = mBody.getWidth();
    const int v = getWidth();

    addBodyLabel (mTitleLabel, "Title", {}, mTitleFont, juce::Justification::centred, { 0, 23, w, 23 });
    addBodyLabel (mMessageLabel, "Label", {}, mTextFont, juce::Justification::centredTop, { 70, 60, w - 140, 120 });
    hideSocialButtons();

    mChangeLogEditor.setName ("Change Log Text Editor");
    mChangeLogEditor.setFont (mTextFont);
    mChangeLogEditor.setBounds (70, 90, w - 140, 134);
    mChangeLogEditor.setIndents (1, 1);
    mChangeLogEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::black);
    mChangeLogEditor.setMultiLine (true, true);
    mChangeLogEditor.setReadOnly (true);
    mChangeLogEditor.setCaretVisible (false);
    mChangeLogEditor.setMouseCursor (juce::MouseCursor::NormalCursor);
    const auto scrollPicture = EmbeddedArt::findImage ("scroll_up_png");
    mChangeLogEditor.setScrollBarThickness (juce::jmax (8, scrollPicture.getWidth() / 2));
    mBody.addAndMakeVisible (mChangeLogEditor);

    addBodyLabel (mProgressLabel, "Progress Bar label", {}, mTextFont, juce::Justification::centred, { 130, 210, 350, 20 });
    mProgressBar = std::make_unique<juce::ProgressBar> (mProgress);
    mProgressBar->setBounds (130, 240, 350, 20);
    mBody.addChildComponent (*mProgressBar);

    // The smaller face keeps the whole support address on the line; a reason that needs a
    // second line has one, over the start-up switch, which an error hides.
    addBodyLabel (mErrorLabel, "Error label", {}, mSmallFont, juce::Justification::centred, { 20, 224, w - 40, 40 });
    mErrorLabel.setColour (juce::Label::textColourId, juce::Colour (0xFFFF0000));
    // A long reason takes the second line, in a smaller font where it must, and never loses
    // its end: the support address, or the folder named whole.
    CorvaneLookAndFeel::setPathsKeptWhole (mErrorLabel, true);

    auto* c = controller();

    if (c != nullptr)
    {
        mUnitModel = c->mProductType.load();
        mUnitSerial = c->getSerial();
    }

    if (showStartupSwitch)
    {
        mStartupToggle = std::make_unique<juce::ToggleButton> ("Check for update at startup");
        mStartupToggle->setName ("Toggle button");
        mStartupToggle->setToggleState (c != nullptr && c->mUpdateAlert != 0, juce::dontSendNotification);
        mStartupToggle->setSize (200, 24);
        mStartupToggle->changeWidthToFitText();
        mStartupToggle->setTopLeftPosition ((v - mStartupToggle->getWidth()) / 2, 236);
        mBody.addAndMakeVisible (*mStartupToggle);
    }

    addBodyButton (mLaterButton, "Later", { 130, 270, 100, 24 });
    addBodyButton (mActionButton, "Download", { 380, 270, 100, 24 });
    setCancellingButton (&mLaterButton);
    mActionButton.setName ("Download");

    const auto reboot = EmbeddedArt::getImageOr ("bootloader_png", 400, 300, juce::Colours::lightgrey, "PROGRAM");
    const int rw = (int) (reboot.getWidth() * 0.5), rh = (int) (reboot.getHeight() * 0.5);
    mRebootImage.setName ("Reboot image");
    mRebootImage.setImage (reboot);
    // Below the two lines of the "PROGRAM" text rather than over them.
    mRebootImage.setBounds ((v - rw) / 2, 110, rw, rh);
    mBody.addChildComponent (mRebootImage);

    auto& updates = getDownloadUpdateThread();
    const auto program = updates.getProgramItem();
    const auto firmware = updates.getFirmwareItem (0);
    mMode = mode == 4 ? 3 : juce::jlimit (0, 5, mode);

    const auto setTexts = [this] (const juce::String& title, const juce::String& message,
                                  const juce::String& changeLog, bool changeLogShown, const juce::String& action)
    {
        mTitleLabel.setText (title, juce::dontSendNotification);
        mMessageLabel.setText (message, juce::dontSendNotification);
        mChangeLogEditor.setText (changeLog, false);
        mChangeLogEditor.setVisible (changeLogShown);
        mActionButton.setButtonText (action);
    };

    switch (mode)
    {
        case 0:
            setTexts ("Corvane Duzude update", "The new " + program.version + " Corvane Duzude is available for download.",
                      program.description, true, "Download");
            break;

        case 1:
            // The installer is never started from here: the user opens it from its folder.
            setTexts ("Corvane Duzude update",
                      "The " + program.version + " Corvane Duzude is available on your computer:\n"
                          + program.file.getFullPathName(),
                      program.description, program.description.isNotEmpty(), "Open Folder");
            // The sentence and the installer's path above the notes, not under them.
            mMessageLabel.setBounds (40, 52, w - 80, 70);
            mChangeLogEditor.setBounds (70, 126, w - 140, 100);
            // The error line names the installer's folder: it takes a wider window's width too.
            keepPathsWholeIn (mMessageLabel, { &mTitleLabel, &mMessageLabel, &mErrorLabel });
            break;

        case 2:
            setTexts ("Corvane firmware update", "The new " + firmware.version + " firmware version is available for download.",
                      firmware.description, true, "Download");
            break;

        case 3:
            setTexts ("Corvane firmware update", "The new " + firmware.version + " firmware version is available on your computer.",
                      firmware.description, firmware.description.isNotEmpty(), "Install");
            break;

        case 4:
            setTexts ("Corvane firmware update",
                      "The new " + versionText (c != nullptr ? c->mPackageFirmwareMajor : 0, c != nullptr ? c->mPackageFirmwareMinor : 0)
                          + " firmware version is available on your computer and is required to run this version of the Corvane Duzude.",
                      {}, false, "Install");
            break;

        default:
            setTexts ("Corvane Duzude update", "No update available.", {}, false, {});
            mMessageLabel.setJustificationType (juce::Justification::centred);
            mActionButton.setVisible (false);
            mLaterButton.setButtonText ("OK");
            mLaterButton.setBounds (255, 270, 100, 24);
            break;
    }
}

UpdateWindow::~UpdateWindow()
{
    stopTimer();
}

void UpdateWindow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    mActionButton.triggerClick();
}

//==============================================================================
void UpdateWindow::saveStartupSwitch()
{
    auto* c = controller();

    if (mStartupToggle == nullptr || c == nullptr)
        return;

    const uint8_t wanted = mStartupToggle->getToggleState() ? 1 : 0;

    if (wanted != c->mUpdateAlert)
    {
        c->mUpdateAlert = wanted;
        c->saveConfig();
    }
}

void UpdateWindow::close (int exitCode)
{
    // A window that is no longer modal ignores the second exit; a tick already queued must
    // not ask its question again.
    mClosed = true;
    stopTimer();
    setBusyCursor (this, false);
    exitModalState (exitCode);
}

void UpdateWindow::buttonClicked (juce::Button* button)
{
    auto& updates = getDownloadUpdateThread();

    if (mAskingToProceed && (button == &mLaterButton || button == &mActionButton))
    {
        proceedAnswered (button == &mActionButton);
        return;
    }

    if (button == &mLaterButton)
    {
        declineAndClose();
        return;
    }

    if (button != &mActionButton)
    {
        VeldmarkDialogWindow::buttonClicked (button);
        return;
    }

    saveStartupSwitch();
    mErrorLabel.setText ({}, juce::dontSendNotification);
    mProgressBar->setVisible (true);
    mPastOffer = true;

    switch (mMode)
    {
        case 1:
            openProgramFolder();
            break;

        case 3:
            // The unit the window is about: with none linked the model reads 0, and a Vanta
            // must never be told to restart by hand into its update mode.
            // The files are read and held against the service's list before the unit is asked
            // to restart, by the window or by the user's hand.
            mProgressBar->setVisible (false);

            if (restartsItself (mUnitModel))
            {
                if (! isUnitLinked())
                    showError (mUnitGone ? unitGoneText : notConnectedText);
                else if (packageReady() && restartUnit())
                    close (0);
            }
            else if (packageReady())
            {
                showProgramWait();
                startTimer (timerPeriodMs);
            }
            break;

        case 0:
        case 2:
            mLaterButton.setEnabled (false);
            mActionButton.setEnabled (false);
            // The notes end above the progress line.
            mChangeLogEditor.setSize (mChangeLogEditor.getWidth(), juce::jmin (mChangeLogEditor.getHeight(),
                                                                               mProgressLabel.getY() - 4 - mChangeLogEditor.getY()));

            {
                // A retry starts from the offer again, not from the last failure.
                const juce::ScopedLock sl (updates.itemLock);

                if (mMode == 0 && updates.programItem.state == DownloadItem::failed)
                    updates.programItem.state = DownloadItem::newerAvailable;

                for (auto& item : updates.firmwareItems)
                    if (mMode == 2 && item.state == DownloadItem::failed)
                        item.state = DownloadItem::newerAvailable;
            }

            if (mMode == 0)
                updates.requestSoftwareDownload();
            else
                updates.requestFirmwareDownload();

            updates.start();
            startTimer (timerPeriodMs);
            break;

        default:
            break;
    }
}

void UpdateWindow::declineAndClose()
{
    saveStartupSwitch();
    auto& updates = getDownloadUpdateThread();

    if (mMode == 2 || mMode == 3)
        updates.firmwareItems[0].state = DownloadItem::declined;
    else if (mMode == 0 || mMode == 1)
        updates.programItem.state = DownloadItem::declined;

    close (0);
}

bool UpdateWindow::isUnitLinked() const
{
    auto* c = controller();
    auto* writer = findUsbWriteThread();

    return c != nullptr && writer != nullptr && writer->connected.load() && c->mDeviceInfoReceived.load() != 0
        && c->getSerial() == mUnitSerial;
}

void UpdateWindow::unitChanged (UnitWatch::Change change)
{
    // The program's own offers are about this computer, not the unit.
    if (mClosed || ! mAboutUnit)
        return;

    auto* c = controller();

    switch (change)
    {
        case UnitWatch::Change::replaced:
            // Restarted into its update mode, the unit may come back under another name; the
            // wait takes a unit of the same model there, and any other ends the window.
            if (mWaitingForUpdateMode && c != nullptr && c->mLinkMode.load() == 1 && c->mProductType.load() == mUnitModel)
                return;

            declineAndClose();
            return;

        case UnitWatch::Change::gone:
            mUnitGone = true;

            // The restart with "PROGRAM" held takes the unit away: that is the way on.
            if (mWaitingForUpdateMode)
                return;

            if (! mPastOffer)
            {
                declineAndClose();
                return;
            }

            if (mMode == 2 && isTimerRunning())
            {
                showUnitGoneDuringDownload (true);
                return;
            }

            if (mAskingToProceed)
            {
                mAskingToProceed = false;
                showInstallAfterDownload();
            }

            showError (unitGoneText);
            return;

        case UnitWatch::Change::back:
            mUnitGone = false;

            if (mMode == 2 && isTimerRunning())
                showUnitGoneDuringDownload (false);

            return;

        case UnitWatch::Change::arrived:
        default:
            return;
    }
}

void UpdateWindow::showUnitGoneDuringDownload (bool gone)
{
    // The download goes on: it is the computer's. The notes make room for what happened.
    const auto firmware = getDownloadUpdateThread().getFirmwareItem (0);
    mMessageLabel.setText (gone ? juce::String (unitGoneWhileDownloadingText)
                                : "The new " + firmware.version + " firmware version is available for download.",
                           juce::dontSendNotification);
    mChangeLogEditor.setVisible (! gone);
}

void UpdateWindow::openProgramFolder()
{
    auto* c = controller();
    const auto folder = c != nullptr ? c->mBinariesFolder : juce::File();
    mProgressBar->setVisible (false);

    if (c == nullptr || ! ShellWindows::openPage (juce::URL (folder)))
    {
        sayWhereTheInstallerIs();
        return;
    }

    // The program that takes the folder may find nothing to open it with and give up a
    // moment later: the window waits for its word before it closes.
    mActionButton.setEnabled (false);
    mFolderWatchTicks = 0;
    setBusyCursor (this, true);
    startTimer (timerPeriodMs);
}

void UpdateWindow::watchFolderLaunch()
{
    auto& launcher = BrowserLauncher::getInstance();
    const bool failed = launcher.hasLastLaunchFailed();

    // Still running after a while, it has passed the folder on to what shows it.
    if (! failed && launcher.isLastLaunchRunning() && ++mFolderWatchTicks < folderWatchLimitMs / timerPeriodMs)
        return;

    stopTimer();
    mFolderWatchTicks = -1;
    setBusyCursor (this, false);
    mActionButton.setEnabled (true);

    if (failed)
    {
        sayWhereTheInstallerIs();
        return;
    }

    getDownloadUpdateThread().programItem.state = DownloadItem::declined;
    close (0);
}

void UpdateWindow::sayWhereTheInstallerIs()
{
    // Closing as if the folder had opened would leave the user with nothing: the path is said.
    auto* c = controller();
    const auto folder = c != nullptr ? c->mBinariesFolder : juce::File();
    const auto installer = getDownloadUpdateThread().getProgramItem().file;
    writeLogLine ("The installer's folder could not be opened: " + installer.getFullPathName());
    showError ("The folder could not be opened. The installer is in " + folder.getFullPathName());

    const auto message = createInstallerFolderMessage (installer);
    ShellWindows::showCentred (*message, *this);
    ShellWindows::runModal (*message, DialogRunner::Owner::shell);

    // However it was answered, the offer under it has the keys again.
    message->setVisible (false);
    message->returnFocusToOwner();
}

std::unique_ptr<VeldmarkMessageWindow> UpdateWindow::createInstallerFolderMessage (const juce::File& installer)
{
    auto message = std::make_unique<VeldmarkMessageWindow> ("Installer Folder", "Corvane Duzude update",
                                                            juce::String (folderNotOpenedText) + "\n" + installer.getFullPathName(),
                                                            juce::Justification::centred);
    message->setOneButton ("OK");
    message->keepPathsWhole();
    return message;
}

void UpdateWindow::showError (const juce::String& text)
{
    mErrorLabel.setText (text, juce::dontSendNotification);

    if (mStartupToggle != nullptr)
        mStartupToggle->setVisible (false);
}

bool UpdateWindow::packageReady()
{
    auto* c = controller();

    if (c == nullptr)
        return false;

    // The package the update screen would send, read as the unit will take it and held against
    // the service's list: a file just downloaded too, which may have changed since.
    mOfferedAgain = false;
    const int model = c->mProductType.load();
    auto& updates = getDownloadUpdateThread();
    const auto first = updates.getFirmwareItem (0);
    auto result = juce::Result::ok();

    // A file just downloaded is read as the unit will take it: one it cannot take is named so.
    if (first.state.load() == DownloadItem::verified && first.file.existsAsFile())
    {
        const auto second = updates.getNumFirmwareFiles() > 1 ? updates.getFirmwareItem (1) : DownloadItem();
        result = FirmwarePackages::checkUpdatePackage ({ first.file, second.file, {} }, model);
    }

    if (result.wasOk())
        result = c->checkFirmwarePackage();

    if (result.wasOk())
        return true;

    // A file the list names with other bytes: its download is offered, as at start.
    if (const auto notListed = ListedFirmware::findPackageNotAsListed (c->mBinariesFolder, model))
        if (offerDownloadAgain (*notListed))
            return false;

    // Nothing reaches the unit: restarted into its update mode, it could not leave it.
    showError (result.getErrorMessage() + " Please try again or contact support at " + supportUrl);
    return false;
}

bool UpdateWindow::offerDownloadAgain (const FirmwarePackages::UpdatePackage& package)
{
    auto& updates = getDownloadUpdateThread();

    if (! updates.offerFirmwareAgain (package.first, package.second))
        return false;

    const auto firmware = updates.getFirmwareItem (0);
    stopTimer();
    mMode = 2;
    mPastOffer = false;
    mAskingToProceed = false;
    mWaitingForUpdateMode = false;
    mRebootImage.setVisible (false);
    mTitleLabel.setText ("Corvane firmware update", juce::dontSendNotification);
    mMessageLabel.setText ("The new " + firmware.version + " firmware version is available for download.", juce::dontSendNotification);
    mMessageLabel.setJustificationType (juce::Justification::centredTop);
    mChangeLogEditor.setText (firmware.description, false);
    mChangeLogEditor.setVisible (true);
    mLaterButton.setButtonText ("Later");
    mLaterButton.setBounds (130, 270, 100, 24);
    mLaterButton.setEnabled (true);
    mActionButton.setButtonText ("Download");
    mActionButton.setVisible (true);
    mActionButton.setEnabled (true);
    mProgressBar->setVisible (false);
    mProgressLabel.setText ({}, juce::dontSendNotification);
    setBusyCursor (this, false);
    showError (juce::String (ListedFirmware::notAsListedText) + " Download it again.");
    mOfferedAgain = true;
    return true;
}

bool UpdateWindow::restartUnit()
{
    auto* c = controller();

    // Only the unit this window is about is restarted, and only while it is linked.
    if (c == nullptr || ! isUnitLinked())
    {
        showError (mUnitGone ? unitGoneText : notConnectedText);
        return false;
    }

    switch (c->requestFirmwareUpdateMode())
    {
        case MainTraitement::FirmwareRestart::requested:
            return true;

        case MainTraitement::FirmwareRestart::backupFirst:
            // The unit's update moves its presets: they are saved and checked first, once this
            // window has closed.
            if (auto& runner = backupRunner())
                runner();

            return true;

        case MainTraitement::FirmwareRestart::noPackage:
        default:
            packageReady();
            return false;
    }
}

void UpdateWindow::askToProceed()
{
    // The window itself asks: one window, and no second modal state that could be left
    // behind or outlive it.
    mAskingToProceed = true;
    mTitleLabel.setText ("Firmware update", juce::dontSendNotification);
    mMessageLabel.setText ("Firmware update : Do you want to proceed ?", juce::dontSendNotification);
    mMessageLabel.setJustificationType (juce::Justification::centred);
    mChangeLogEditor.setVisible (false);
    mProgressBar->setVisible (false);
    mProgressLabel.setText ({}, juce::dontSendNotification);
    mLaterButton.setButtonText ("Cancel");
    mLaterButton.setEnabled (true);
    mActionButton.setButtonText ("OK");
    mActionButton.setEnabled (true);
    takeFocusIfShowing (mActionButton);
}

void UpdateWindow::proceedAnswered (bool proceed)
{
    mAskingToProceed = false;

    if (! proceed)
    {
        getDownloadUpdateThread().firmwareItems[0].state = DownloadItem::declined;
        close (1);
        return;
    }

    if (restartUnit())
    {
        close (1);
        return;
    }

    showInstallAfterDownload();
}

void UpdateWindow::showInstallAfterDownload()
{
    // The firmware is on the computer: the window offers to install it once the reason is mended.
    const auto firmware = getDownloadUpdateThread().getFirmwareItem (0);
    mMode = 3;
    mTitleLabel.setText ("Corvane firmware update", juce::dontSendNotification);
    mMessageLabel.setText ("The new " + firmware.version + " firmware version is available on your computer.",
                           juce::dontSendNotification);
    mMessageLabel.setJustificationType (juce::Justification::centredTop);
    mLaterButton.setButtonText ("Later");
    mActionButton.setButtonText ("Install");
    mActionButton.setEnabled (true);
    mLaterButton.setEnabled (true);
    mProgressBar->setVisible (false);
    mProgressLabel.setText ({}, juce::dontSendNotification);
    setBusyCursor (this, false);
}

void UpdateWindow::showProgramWait()
{
    mWaitingForUpdateMode = true;
    mRebootImage.setVisible (true);
    mChangeLogEditor.setVisible (false);
    mMessageLabel.setText (programText, juce::dontSendNotification);
    mActionButton.setVisible (false);
    mProgressBar->setVisible (false);
    mProgressLabel.setText ({}, juce::dontSendNotification);
    mLaterButton.setBounds (255, 280, 100, 24);
    mLaterButton.setEnabled (true);
    setBusyCursor (this, false);
}

void UpdateWindow::checkUnitInUpdateMode()
{
    auto* c = controller();
    auto* reader = findUsbReadThread();

    // Only the model the window is about, and never one whose presets must be saved first:
    // the update screen would write the firmware at once.
    if (c == nullptr || reader == nullptr || restartsItself (mUnitModel) || c->needsBackupBeforeFirmwareUpdate())
        return;

    const auto now = LinkClock::nowMs();

    if (c->getSerial().isNotEmpty() && c->mDeviceInfoReceived != 0
        && reader->firstReportTime.load() != 0 && now - reader->firstReportTime.load() >= unitSettleMs
        && c->mLinkMode.load() == 1 && c->mProductType.load() == mUnitModel)
    {
        c->mFirmwareUpdateStart = 1;
        close (1);
    }
}

void UpdateWindow::failDownload (const juce::String& text)
{
    // Nothing more to follow: the window is back at its offer, and goes with its unit as the
    // offer does.
    stopTimer();
    mPastOffer = false;
    mLaterButton.setEnabled (true);
    mActionButton.setEnabled (true);
    mProgressBar->setVisible (false);
    mProgressLabel.setText ({}, juce::dontSendNotification);

    // An empty text keeps the reason already shown.
    if (text.isNotEmpty())
        showError (text + supportUrl);

    setBusyCursor (this, false);
}

bool UpdateWindow::downloadEndedUnfinished()
{
    // A file the server never sent (refused, not found) leaves its item as it was: only the
    // end of the passes says the download is over. The window's own request came before
    // the passes were started, so it has run once they have ended.
    return ! getDownloadUpdateThread().isPassActive();
}

void UpdateWindow::showDownloadProgress()
{
    auto& updates = getDownloadUpdateThread();
    const auto received = updates.mBytesReceived.load();
    const auto total = updates.mBytesTotal.load();
    const auto seconds = updates.mSecondsRemaining.load();

    juce::String text;

    if (total > 0)
        text << megabytes (received) << " of " << megabytes (total) << " MB";

    if (seconds >= 0.0)
        text << (text.isEmpty() ? "" : ", ") << RemainingTimeText::format ((juce::int64) std::ceil (seconds));

    mProgressLabel.setText (text, juce::dontSendNotification);
}

//==============================================================================
void UpdateWindow::timerCallback()
{
    // A stopped timer means nothing is followed any more (a tick may still be on its way).
    if (mClosed || ! isTimerRunning())
        return;

    if (mFolderWatchTicks >= 0)
    {
        watchFolderLaunch();
        return;
    }

    if (mWaitingForUpdateMode && mMode == 3)
    {
        checkUnitInUpdateMode();
        return;
    }

    if (mMode == 3)
        return;

    auto& updates = getDownloadUpdateThread();
    setBusyCursor (this, true);
    mProgress = updates.mProgress.load();

    if (mStartupToggle != nullptr)
        mStartupToggle->setVisible (false);

    if (mMode == 0)
        followProgramDownload();
    else if (mMode == 2)
        followFirmwareDownload();
}

void UpdateWindow::followProgramDownload()
{
    auto& updates = getDownloadUpdateThread();
    const int state = updates.programItem.state.load();

    if (state == DownloadItem::verified && mProgress == 1.0)
    {
        close (1);
        return;
    }

    if (state == DownloadItem::failed || downloadEndedUnfinished())
    {
        failDownload ("Download error. Please try again or contact support at ");
        return;
    }

    showDownloadProgress();
}

void UpdateWindow::followFirmwareDownload()
{
    auto& updates = getDownloadUpdateThread();

    if (updates.getFirmwareItem (0).kind != DownloadItem::firmware)
        return;

    const int files = updates.getNumFirmwareFiles();
    bool complete = true;
    bool failed = false;

    for (int i = 0; i < files; ++i)
    {
        const int state = updates.firmwareItems[(size_t) i].state.load();
        complete = complete && state == DownloadItem::verified;
        failed = failed || state == DownloadItem::failed;
    }

    if (complete && restartsItself (mUnitModel))
    {
        stopTimer();
        setBusyCursor (this, false);

        // The firmware is on the computer; the unit it is for has gone meanwhile.
        if (auto* c = controller(); mUnitGone || c == nullptr || c->mProductType.load() != mUnitModel)
        {
            showInstallAfterDownload();
            showError (unitGoneText);
            return;
        }

        // A file the unit could not take never gets as far as the question; one that differs
        // from the list already is offered for download again.
        if (! packageReady())
        {
            if (! mOfferedAgain)
            {
                updates.firmwareItems[0].state = DownloadItem::failed;
                failDownload ({});
            }

            return;
        }

        askToProceed();
        return;
    }

    if (complete)
    {
        showProgramWait();
        checkUnitInUpdateMode();
        return;
    }

    // A failure of either file is reported: waiting on a failed second file would never end.
    if (failed || downloadEndedUnfinished())
    {
        // The unit went during the download: the offer goes with it, the failure said by the
        // download's own message.
        if (mUnitGone)
            declineAndClose();
        else
            failDownload ("Firmware download error. Please try again or contact support at ");

        return;
    }

    showDownloadProgress();
}
