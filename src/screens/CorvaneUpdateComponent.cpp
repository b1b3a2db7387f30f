#include "screens/CorvaneUpdateComponent.h"

#include "device/FirmwarePackages.h"
#include "device/FirmwareUpdateRun.h"
#include "device/MainTraitement.h"
#include "files/RegularFile.h"
#include "ui/RemainingTimeText.h"
#include "ui/UiResources.h"
#include "usb/LinkClock.h"
#include "usb/ReportCodec.h"
#include "usb/TransferEvents.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"
#include "web/DownloadUpdateThread.h"
#include "web/ListedFirmware.h"


/** What went wrong, with the way on when the Update button (its caption reads FIRMWARE) is
    there to take it. */
struct CorvaneUpdateComponent::Notice
{
    const char* withButton;
    const char* withoutButton;
};

namespace
{
    // The height of the warning and remaining-time texts, the smallest the screen writes.
    constexpr float captionHeight = 21.0f;
    // Where the texts stand: the status from its top to the warning's title (or lower
    // without it); a notice between the warning's text and the button.
    constexpr int statusTop = 90;
    constexpr int statusBottom = 216;
    constexpr int warningTitleTop = 189;
    constexpr int noticeTop = 317;
    constexpr int noticeBottom = 370;

    using Notice = CorvaneUpdateComponent::Notice;
    constexpr int notReported = 255;
    constexpr uint8_t secondImageCommand = 100;
    const juce::String labelName ("mUpdateLabel");
    const juce::String finishedText ("Firmware updated. Please restart your Corvane");
    const juce::String listAwaitedText ("Asking the update service about the firmware...");
    constexpr Notice unreadableNotice { "The firmware file could not be read. Check the file in the Binaries folder and press FIRMWARE again.",
                                        "The firmware file could not be read. Check the file in the Binaries folder." };
    constexpr Notice secondImageUnreadableNotice { "The second firmware file could not be read. Check it in the Binaries folder and press FIRMWARE to send it again.",
                                                   "The second firmware file could not be read. Check it in the Binaries folder." };
    constexpr Notice notListedNotice { "The firmware file differs from the update service's. Check it in the Binaries folder and press FIRMWARE again.",
                                       "The firmware file differs from the update service's. Check it in the Binaries folder." };
    constexpr Notice secondImageNotListedNotice { "The second firmware file differs from the update service's. Check it in the Binaries folder and press FIRMWARE again.",
                                                  "The second firmware file differs from the update service's. Check it in the Binaries folder." };
    constexpr Notice notListedAtScanNotice { "The firmware file differs from the update service's and is not written. Help > Check for updates downloads it again.",
                                             "The firmware file differs from the update service's and is not written. Help > Check for updates downloads it again." };
    constexpr Notice notTakenNotice { "The Corvane did not take the firmware. Press FIRMWARE to try again.",
                                      "The Corvane did not take the firmware." };
    constexpr Notice refusedNotice { "The Corvane refused the firmware. Press FIRMWARE to send it again.",
                                     "The Corvane refused the firmware." };
    constexpr Notice interruptedNotice { "The update was interrupted. Once the Corvane is back in its update mode, press FIRMWARE to start again.",
                                         "The update was interrupted." };
    constexpr Notice disconnectedNotice { "Your Corvane was disconnected during the update. Press FIRMWARE to start again.",
                                          "Your Corvane was disconnected during the update." };

    /** The unit whose transfer was under way when its screen went (the unit pulled): the
        screen that shows it again says so. Message thread only. */
    juce::String& interruptedUnit()
    {
        static juce::String serial;
        return serial;
    }

    const juce::String warningText = juce::String ("This manual firmware update procedure is not the standard update procedure.")
                                     + " " + juce::String::repeatedString ("\t", 6)
                                     + "It may be used to manually install a firmware into the Corvane, but may skip some verifications and back-up procedures."
                                     + " " + juce::String::repeatedString ("\t", 6)
                                     + "Please use it only if requested."
                                     + juce::String::repeatedString ("\t", 6)
                                     + "If in doubt, just restart your Corvane normally.";

    MainTraitement& controller() { return *MainTraitement::getInstance(); }

    juce::int64 nowMs() { return LinkClock::nowMs(); }

    bool isVantaModel (int model) { return model == 3 || model == 4; }
    bool isKRModel (int model)    { return model == 1 || model == 6; }

    juce::String versionText (int major, int minor)
    {
        return juce::String (major + minor / 100.0, 2);
    }

    /** Where a package goes, so that a user who has one knows what to do with it. */
    juce::String noFirmwareText (const juce::String& package, const juce::File& folder)
    {
        return "No new firmware found\nTo install a firmware, put " + package + " in:\n" + folder.getFullPathName();
    }

    std::unique_ptr<juce::Label> makeLabel (const juce::Font& font, juce::Justification justification, const juce::String& text = {})
    {
        auto label = std::make_unique<juce::Label> (labelName, text);
        label->setFont (font);
        label->setJustificationType (justification);
        label->setEditable (false, false, false);
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        return label;
    }

    /** The whole file, or nothing when it cannot be opened or read to its length. */
    std::optional<juce::MemoryBlock> readWhole (const juce::File& file)
    {
        juce::MemoryBlock block;

        if (! RegularFile::read (file, block, FirmwarePackages::maxFileSize) || block.getSize() == 0)
            return std::nullopt;

        return block;
    }
}

CorvaneUpdateComponent::CorvaneUpdateComponent()
{
    const auto font = UiResources::getFont (UiResources::boldTypeface, 24.0f);

    mStatusLabel = makeLabel (font, juce::Justification::topLeft);
    addAndMakeVisible (*mStatusLabel);

    mUpdateButton = std::make_unique<CaptionedImageButton>();
    mUpdateButton->setName ("mUpdateButton");
    mUpdateButton->setButtonText ("Update");
    // Written as text as tall as the screen's other text: a picture's own letters are some five
    // pixels high on a button this small.
    mUpdateButton->setCaption ("FIRMWARE");
    mUpdateButton->setCaptionHeight (captionHeight);
    mUpdateButton->setAboveLampStrip (false);
    mUpdateButton->addListener (this);
    const auto normal = UiResources::getImage ("button_firmware_update_png");
    const auto pressed = UiResources::getImage ("button_firmware_update_pressed_png");
    mUpdateButton->setImages (true, true, true,
                              normal, 1.0f, juce::Colours::transparentBlack,
                              normal, 1.0f, juce::Colours::transparentBlack,
                              pressed, 1.0f, juce::Colours::transparentBlack);
    addChildComponent (*mUpdateButton);

    // Shown by the scan once a package is ready.
    mWarningTitleLabel = makeLabel (font, juce::Justification::centredTop, "WARNING!");
    addChildComponent (*mWarningTitleLabel);
    mWarningTextLabel = makeLabel (font, juce::Justification::horizontallyJustified, warningText);
    addChildComponent (*mWarningTextLabel);

    if (auto* writer = findUsbWriteThread())
        writer->setProgress (0.0f);

    if (auto* reader = findUsbReadThread())
        reader->setProgress (0.0f);

    mProgressBar = std::make_unique<juce::ProgressBar> (mProgress);
    addChildComponent (*mProgressBar);

    mRemainingTimeLabel = makeLabel (font.withHeight (21.0f), juce::Justification::centred);
    addChildComponent (*mRemainingTimeLabel);

    // What went wrong, below the warning where no transfer is shown meanwhile.
    mNoticeLabel = makeLabel (font.withHeight (captionHeight), juce::Justification::centred);
    addChildComponent (*mNoticeLabel);

    startTimer (timerPeriodMs);
    scanFirmwareFolder();
    mBackground = UiResources::getImage ("background_idle_m_png");
    setSize (juce::jmax (1, mBackground.getWidth()), juce::jmax (1, mBackground.getHeight()));

    auto& c = controller();

    if (interruptedUnit().isNotEmpty() && interruptedUnit() == c.getSerial())
    {
        mNotice = &disconnectedNotice;
        setStatus (mLastStatusLines);
    }

    interruptedUnit().clear();

    followStartRequest();
}

void CorvaneUpdateComponent::followStartRequest()
{
    auto& c = controller();

    if (c.mFirmwareUpdateStart.load() == 0 || mTransferStarted || mStage != Stage::idle)
        return;

    // Asked for elsewhere, the firmware goes at once; never to a unit whose presets must be
    // saved first and are not (its Update button stays for the manual procedure).
    // Nor to another unit than the one it was asked for: that one waits for the user's Update.
    if (c.needsBackupBeforeFirmwareUpdate() || ! FirmwareUpdateRun::isFor (c, c.getSerial()))
    {
        c.mFirmwareUpdateStart = 0;
        return;
    }

    // It goes once the update service has had its word on the files (the scan waits for it).
    if (auto* updates = findDownloadUpdateThread(); updates != nullptr && updates->isFirmwareListAwaited())
        return;

    if (mFirstImageFile == nullptr && ! mSecondImageOwed)
    {
        // Nothing to send: the status says why, and the user's Update is the way on.
        c.mFirmwareUpdateStart = 0;
        return;
    }

    c.mFirmwareUpdateStart = 0;
    mUpdateButton->triggerClick();
}

CorvaneUpdateComponent::~CorvaneUpdateComponent()
{
    if (mStage == Stage::firstImage || mStage == Stage::pause || mStage == Stage::secondImage)
        interruptedUnit() = mSendingSerial;

    stopTimer();
    mFirstImageFile.reset();
    mSecondImageFile.reset();
    mUpdateButton.reset();
    mWarningTextLabel.reset();
    mWarningTitleLabel.reset();
    mStatusLabel.reset();
    mProgressBar.reset();
    mRemainingTimeLabel.reset();
    mNoticeLabel.reset();
}

//==============================================================================
void CorvaneUpdateComponent::setStatus (const juce::String& text)
{
    mLastStatusLines = text;
    // The screen asks for Update only while it can show the button.
    const bool updatePossible = mFirstImageFile != nullptr || mSecondImageOwed;
    const char* notice = mNotice == nullptr ? nullptr : (updatePossible ? mNotice->withButton : mNotice->withoutButton);
    mStatusLabel->setText (text, juce::dontSendNotification);
    mNoticeLabel->setText (notice == nullptr ? juce::String() : juce::String (notice), juce::dontSendNotification);
    mNoticeLabel->setVisible (notice != nullptr);
}

juce::String CorvaneUpdateComponent::getStatusText() const
{
    const auto notice = mNoticeLabel->getText();
    return notice.isEmpty() ? mStatusLabel->getText() : mStatusLabel->getText() + "\n" + notice;
}

void CorvaneUpdateComponent::writeStatus (const juce::String& firmwareLine, bool withInstalledLine)
{
    auto& c = controller();
    auto text = "Corvane Serial : " + c.getSerial();

    if (withInstalledLine)
        text << "\nCurrently installed firmware : " << versionText (c.mFirmwareVersion[2].load(), c.mFirmwareVersion[3].load());

    setStatus (text + "\n" + firmwareLine);
}

void CorvaneUpdateComponent::setWarningsVisible (bool visible)
{
    if (mWarningTitleLabel->isVisible() == visible && mWarningTextLabel->isVisible() == visible)
        return;

    mWarningTitleLabel->setVisible (visible);
    mWarningTextLabel->setVisible (visible);
    layoutStatus();
}

void CorvaneUpdateComponent::layoutStatus()
{
    // The status ends above the warning's title while the warning shows: three lines of it
    // then, up to five (where a package goes) without.
    const int w = getWidth();
    const int bottom = mWarningTitleLabel->isVisible() ? warningTitleTop : statusBottom;
    mStatusLabel->setBounds (93, statusTop, w - 186, bottom - statusTop);
}

void CorvaneUpdateComponent::scanFirmwareFolder()
{
    auto& c = controller();
    const int model = c.mProductType.load();
    mScannedModel = model;
    mScannedSerial = c.getSerial();
    mFirstImageFile.reset();
    mSecondImageFile.reset();

    const int major = c.mFirmwareVersion[2].load();
    const int minor = c.mFirmwareVersion[3].load();
    const bool installedReported = ! (major == notReported && minor == notReported);

    // A Vanta-family unit that reports no version is left as the screen shows it.
    if ((isVantaModel (model) && ! installedReported) || (! isVantaModel (model) && ! isKRModel (model)))
        return;

    const auto packageKind = isKRModel (model) ? juce::String ("the .kfa and .kfb pair") : juce::String ("a .kfu package");
    writeStatus (noFirmwareText (packageKind, c.mBinariesFolder), installedReported);
    setWarningsVisible (false);

    // The update service's word on the files comes first: nothing is offered or sent before it,
    // for a few seconds at most.
    if (auto* updates = findDownloadUpdateThread(); updates != nullptr && updates->isFirmwareListAwaited())
    {
        writeStatus (listAwaitedText, installedReported);
        return;
    }

    const auto package = FirmwarePackages::chooseUpdatePackage (c.mBinariesFolder, model, ListedFirmware::fits);

    if (! package.has_value())
    {
        // A file the list names with other bytes is said so, rather than not found.
        const bool notListed = ListedFirmware::findPackageNotAsListed (c.mBinariesFolder, model).has_value();

        if (notListed && mNotice == nullptr)
            mNotice = &notListedAtScanNotice;
        else if (! notListed && mNotice == &notListedAtScanNotice)
            mNotice = nullptr;

        setStatus (mLastStatusLines);
        return;
    }

    if (mNotice == &notListedAtScanNotice)
        mNotice = nullptr;

    mFirstImageFile = std::make_unique<juce::File> (package->first);

    if (isKRModel (model))
        mSecondImageFile = std::make_unique<juce::File> (package->second);

    // A package that reads now makes the last "could not be read" stale.
    if (mNotice == &unreadableNotice && FirmwarePackages::checkUpdatePackage (*package, model).wasOk())
        mNotice = nullptr;

    writeStatus ("Firmware to be installed : " + versionText (package->version.major, package->version.minor), installedReported);
    setWarningsVisible (installedReported);
    mUpdateButton->setEnabled (true);
}

//==============================================================================
void CorvaneUpdateComponent::buttonClicked (juce::Button* button)
{
    if (button != mUpdateButton.get())
        return;

    mTransferStarted = true;
    mSendingSerial = controller().getSerial();
    // What ends this write is about this unit, not about an update asked for another.
    FirmwareUpdateRun::endIfForOtherUnit (controller());
    interruptedUnit().clear();
    mNotice = nullptr;
    mCutOff = false;
    setStatus (mLastStatusLines);
    mRemainingTimeLabel->setText ({}, juce::dontSendNotification);

    if (mSecondImageOwed)
    {
        // The first image is in the unit and command 100 went: only the second is left.
        mSecondImageOwed = false;
        mSendStartMs = nowMs();
        mProgress = 0.5;

        if (! startImage (mSentSecondImage, ReportCodec::Transfer::secondFirmwareImage))
            return;

        mStage = Stage::secondImage;
        mSecondImageRunning = true;
        startTimer (timerPeriodMs);
        return;
    }

    if (mFirstImageFile == nullptr || ! mFirstImageFile->existsAsFile())
    {
        const bool notListed = ListedFirmware::findPackageNotAsListed (controller().mBinariesFolder,
                                                                       controller().mProductType.load()).has_value();
        stopAfterFailure (notListed ? &notListedAtScanNotice : &unreadableNotice);
        return;
    }

    const int model = controller().mProductType.load();
    const int kind = isVantaModel (model) ? ReportCodec::Transfer::firmwarePackage : ReportCodec::Transfer::firstFirmwareImage;

    if (! isVantaModel (model) && ! isKRModel (model))
    {
        stopAfterFailure (nullptr);
        return;
    }

    // The pair chosen now is the pair sent, whatever the folder holds by the second image: both
    // images are read and held against the update service's list before the first goes.
    mSentFirstImage = *mFirstImageFile;
    mSentSecondImage = mSecondImageFile != nullptr ? *mSecondImageFile : juce::File();
    mSecondImageBytes.reset();
    auto firstBytes = readWhole (mSentFirstImage);
    auto secondBytes = isKRModel (model) ? readWhole (mSentSecondImage) : std::optional<juce::MemoryBlock>();

    // Nothing has gone yet: either image unread is the pair unread.
    if (! firstBytes.has_value() || (isKRModel (model) && ! secondBytes.has_value()))
        return stopAfterFailure (&unreadableNotice);

    const bool firstFits = ListedFirmware::bytesFit (mSentFirstImage, *firstBytes);

    if (! firstFits || (isKRModel (model) && ! ListedFirmware::bytesFit (mSentSecondImage, *secondBytes)))
    {
        offerDownloadAgain();
        return stopAfterFailure (firstFits ? &secondImageNotListedNotice : &notListedNotice);
    }

    if (secondBytes.has_value())
        mSecondImageBytes = std::make_unique<juce::MemoryBlock> (std::move (*secondBytes));

    mSendStartMs = nowMs();
    mProgress = 0.0;

    if (! startImage (mSentFirstImage, kind, std::move (firstBytes)))
        return;

    mStage = Stage::firstImage;
    startTimer (timerPeriodMs);
    // The next tick scans once more before the progress display takes over.
    mFirstImageFile.reset();
}

void CorvaneUpdateComponent::offerDownloadAgain()
{
    // The firmware as the service has it is offered for download; the shell shows the offer.
    if (auto* updates = findDownloadUpdateThread())
        updates->offerFirmwareAgain (mSentFirstImage, mSentSecondImage);
}

bool CorvaneUpdateComponent::startImage (const juce::File& file, int kind, std::optional<juce::MemoryBlock> image)
{
    const bool second = kind == ReportCodec::Transfer::secondFirmwareImage;

    // The second image was read with the first, before anything went: those bytes are sent.
    // Sent again later (the unit did not take it), it is read again.
    if (second && mSecondImageBytes != nullptr)
        image = std::move (*mSecondImageBytes);

    mSecondImageBytes.reset();

    if (! image.has_value())
        image = readWhole (file);

    if (! image.has_value())
    {
        stopAfterFailure (second ? &secondImageUnreadableNotice : &unreadableNotice);
        mSecondImageOwed = second;
        return false;
    }

    // The bytes about to go, held against the update service's list: a file it names with
    // other bytes (cut, changed) is never written into the unit.
    if (! ListedFirmware::bytesFit (file, *image))
    {
        offerDownloadAgain();

        stopAfterFailure (second ? &secondImageNotListedNotice : &notListedNotice);
        mSecondImageOwed = second;
        return false;
    }

    auto* writer = findUsbWriteThread();

    if (writer == nullptr
        || ! writer->startBlockTransfer (kind, *image, (int) image->getSize(), 0, 0, file.getFileNameWithoutExtension()))
    {
        stopAfterFailure (&notTakenNotice);
        mSecondImageOwed = second;
        return false;
    }

    mTransferId = writer->getLastTransferId();
    mUpdateButton->setEnabled (false);
    return true;
}

void CorvaneUpdateComponent::stopAfterFailure (const Notice* notice)
{
    mNotice = notice;
    mCutOff = notice == &interruptedNotice;
    mTransferStarted = false;
    mSecondImageRunning = false;
    mSecondImageOwed = false;
    mStage = Stage::idle;
    mTransferId = 0;
    mProgress = 0.0;

    if (auto* writer = findUsbWriteThread())
        writer->setProgress (0.0f);

    mProgressBar->setVisible (false);
    mRemainingTimeLabel->setVisible (false);
    mUpdateButton->setEnabled (true);
    setStatus (mLastStatusLines);
    // The next tick scans again and brings the button back.
    mFirstImageFile.reset();
}

void CorvaneUpdateComponent::handleTransferEnd (int end)
{
    using End = USBThread::TransferEnd;

    if (end == (int) End::refused)
        return stopAfterFailure (&refusedNotice);

    if (end != (int) End::closed)
    {
        // Cut off, the unit is usually pulled: the screen that shows it again says so, whether
        // this screen is replaced before or after it sees the end.
        if (mSendingSerial.isNotEmpty())
            interruptedUnit() = mSendingSerial;

        return stopAfterFailure (&interruptedNotice);
    }

    if (mStage == Stage::firstImage && isKRModel (controller().mProductType.load()))
    {
        // The unit has the first image; command 100 follows after the pause, counted by the timer.
        mStage = Stage::pause;
        mPauseStartMs = nowMs();
        mProgress = 0.5;
        return;
    }

    if (mStage == Stage::secondImage)
    {
        stopTimer();

        if (auto* writer = findUsbWriteThread())
            writer->setProgress (0.0f);

        mProgress = 0.0;
        mSecondImageRunning = false;
        mStage = Stage::finished;
        mProgressBar->setVisible (false);
        mRemainingTimeLabel->setVisible (false);
        mStatusLabel->setJustificationType (juce::Justification::centred);
        mNotice = nullptr;
        setStatus (finishedText);
        controller().mFirmwareUpdateStart = 0;
        return;
    }

    // The Vanta family's package is in: the bar stays full while the unit installs it and
    // restarts, until the main component changes the view.
    mStage = Stage::finished;
    mProgress = 1.0;
}

//==============================================================================
bool CorvaneUpdateComponent::followTransferEnd()
{
    if (mStage != Stage::firstImage && mStage != Stage::secondImage)
        return false;

    const auto ended = TransferEvents::find (mTransferId);

    if (! ended.has_value())
        return false;

    handleTransferEnd ((int) ended->end);
    return true;
}

void CorvaneUpdateComponent::timerCallback()
{
    const auto now = nowMs();
    followTransferEnd();

    // The KR-404 family's finished text stays until the screen is replaced.
    if (! isTimerRunning())
        return;

    auto* writer = findUsbWriteThread();
    auto* reader = findUsbReadThread();

    if (writer == nullptr || reader == nullptr || ! writer->connected.load() || ! reader->connected.load())
    {
        mUpdateButton->setVisible (false);
        setWarningsVisible (false);

        // Command 100 and the second image must not go to whatever link comes next.
        if (mStage == Stage::pause)
            stopAfterFailure (&interruptedNotice);

        return;
    }

    auto& c = controller();

    if (mFirstImageFile == nullptr)
    {
        scanFirmwareFolder();

        // A unit in its update mode may report no version: the transfer is followed all the same.
        if (mStage == Stage::idle)
        {
            // Only the second image of a pair, already chosen, can be sent without a package.
            mUpdateButton->setVisible (mSecondImageOwed);
            followStartRequest();
            return;
        }
    }

    if (! mTransferStarted)
    {
        mUpdateButton->setVisible (true);

        // After "could not be read" the folder is looked at again until a package reads.
        if (c.mProductType.load() != mScannedModel || c.getSerial() != mScannedSerial || mNotice == &unreadableNotice)
            scanFirmwareFolder();

        followStartRequest();
        return;
    }

    mProgressBar->setVisible (true);
    mUpdateButton->setVisible (false);
    setWarningsVisible (false);
    // A transfer keeps the link busy: the controller's silence check must not restart it.
    c.mLastMessageTime = now;

    if (isKRModel (c.mProductType.load()))
        followKRFamily (writer->getProgress(), now);
    else if (isVantaModel (c.mProductType.load()))
        followVantaFamily();

    showRemainingTime (now);
}

void CorvaneUpdateComponent::followKRFamily (float p, juce::int64 now)
{
    switch (mStage)
    {
        case Stage::firstImage:  mProgress = p / 2.0; break;
        case Stage::secondImage: mProgress = p / 2.0 + 0.5; break;

        case Stage::pause:
        {
            mProgress = 0.5;

            if (now - mPauseStartMs < imagePauseMs)
                break;

            auto* writer = findUsbWriteThread();
            writer->sendMessage (1, &secondImageCommand);
            writer->setProgress (0.0f);

            if (startImage (mSentSecondImage, ReportCodec::Transfer::secondFirmwareImage))
            {
                mStage = Stage::secondImage;
                mSecondImageRunning = true;
                mFirstImageFile.reset();
            }
            break;
        }

        case Stage::idle:
        case Stage::finished:
            break;
    }
}

void CorvaneUpdateComponent::followVantaFamily()
{
    if (mStage == Stage::finished)
    {
        mProgress = 1.0;
        return;
    }

    const auto r = (double) findUsbReadThread()->getProgress();

    if (r != mProgress)
        mProgress = r;
}

void CorvaneUpdateComponent::showRemainingTime (juce::int64 now)
{
    const auto seconds = RemainingTimeText::estimateSeconds (mSendStartMs, now, mProgress);
    mRemainingTimeLabel->setVisible (mProgressBar->isVisible());
    mRemainingTimeLabel->setText (seconds < 0 || mProgress >= 1.0 ? juce::String() : RemainingTimeText::format (seconds),
                                  juce::dontSendNotification);
}

//==============================================================================
void CorvaneUpdateComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFFC4C5CA));
    g.drawImageAt (mBackground, 0, 0);
}

void CorvaneUpdateComponent::resized()
{
    mBackground = UiResources::getImage ("background_idle_m_png");

    if (mBackground.isValid())
        setSize (mBackground.getWidth(), mBackground.getHeight());

    const int w = getWidth();
    mStatusLabel->setFont (mStatusLabel->getFont().withHeight (24.0f));
    layoutStatus();
    mWarningTitleLabel->setFont (mWarningTitleLabel->getFont().withHeight (21.0f));
    mWarningTitleLabel->setBounds (90, warningTitleTop, w - 180, 30);
    mWarningTextLabel->setFont (mWarningTextLabel->getFont().withHeight (21.0f));
    mWarningTextLabel->setBounds (90, 219, w - 180, 96);
    mUpdateButton->setBounds ((int) ((double) (w / 2) - 71.25), 372, 142, 19);
    mProgressBar->setBounds (120, 277, 498, 36);
    mRemainingTimeLabel->setBounds (120, 317, 498, 26);
    mNoticeLabel->setBounds (90, noticeTop, w - 180, noticeBottom - noticeTop);
}
