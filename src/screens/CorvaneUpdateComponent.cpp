#include "screens/CorvaneUpdateComponent.h"

#include "device/FirmwarePackages.h"
#include "device/MainTraitement.h"
#include "ui/RemainingTimeText.h"
#include "ui/UiResources.h"
#include "usb/ReportCodec.h"
#include "usb/TransferEvents.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

#include <algorithm>

namespace
{
    constexpr int notReported = 255;
    constexpr uint8_t secondImageCommand = 100;
    const juce::String labelName ("mUpdateLabel");
    const juce::String finishedText ("Firmware updated. Please restart your Corvane");
    const juce::String unreadableText ("The firmware file could not be read. Check the file in the Binaries folder and press Update again.");
    const juce::String secondImageUnreadableText ("The second firmware file could not be read. Check it in the Binaries folder and press Update to send it again.");
    const juce::String notTakenText ("The Corvane did not take the firmware. Press Update to try again.");
    const juce::String refusedText ("The Corvane refused the firmware. Press Update to send it again.");
    const juce::String interruptedText ("The update was interrupted. Once the Corvane is back in its update mode, press Update to start again.");

    const juce::String warningText = juce::String ("This manual firmware update procedure is not the standard update procedure.")
                                     + " " + juce::String::repeatedString ("\t", 6)
                                     + "It may be used to manually install a firmware into the Corvane, but may skip some verifications and back-up procedures."
                                     + " " + juce::String::repeatedString ("\t", 6)
                                     + "Please use it only if requested."
                                     + juce::String::repeatedString ("\t", 6)
                                     + "If in doubt, just restart your Corvane normally.";

    MainTraitement& controller() { return *MainTraitement::getInstance(); }

    juce::int64 nowMs() { return juce::Time::currentTimeMillis(); }

    bool isVantaModel (int model) { return model == 3 || model == 4; }
    bool isKRModel (int model)    { return model == 1 || model == 6; }

    juce::String versionText (int major, int minor)
    {
        return juce::String (major + minor / 100.0, 2);
    }

    /** Files of the folder matching the pattern, by name: which of two equal versions
        is "later" must not depend on the order the file system lists them in. */
    /** Where a package goes, so that a user who has one knows what to do with it. */
    juce::String noFirmwareText (const juce::String& package, const juce::File& folder)
    {
        return "No new firmware found\nTo install a firmware, put " + package + " in:\n" + folder.getFullPathName();
    }

    juce::Array<juce::File> listByName (const juce::File& folder, const juce::String& pattern)
    {
        auto files = folder.findChildFiles (juce::File::findFiles, false, pattern);
        std::sort (files.begin(), files.end(),
                   [] (const juce::File& a, const juce::File& b) { return a.getFileName().compare (b.getFileName()) < 0; });
        return files;
    }

    bool accepts (FirmwareVersion version, FirmwareVersion best, int lowestMajor)
    {
        return version.major >= lowestMajor
            && (version.major > best.major || (version.major == best.major && version.minor >= best.minor));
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

        if (! file.existsAsFile() || ! file.loadFileAsData (block) || (juce::int64) block.getSize() != file.getSize() || block.getSize() == 0)
            return std::nullopt;

        return block;
    }
}

CorvaneUpdateComponent::CorvaneUpdateComponent()
{
    const auto font = UiResources::getFont (UiResources::boldTypeface, 24.0f);

    mStatusLabel = makeLabel (font, juce::Justification::topLeft);
    addAndMakeVisible (*mStatusLabel);

    mUpdateButton = std::make_unique<juce::ImageButton> ("mUpdateButton");
    mUpdateButton->setButtonText ("Update");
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

    startTimer (timerPeriodMs);
    scanFirmwareFolder();
    mBackground = UiResources::getImage ("background_idle_m_png");
    setSize (juce::jmax (1, mBackground.getWidth()), juce::jmax (1, mBackground.getHeight()));

    auto& c = controller();

    if (c.mFirmwareUpdateStart.exchange (0) != 0)
        mUpdateButton->triggerClick();
}

CorvaneUpdateComponent::~CorvaneUpdateComponent()
{
    stopTimer();
    mFirstImageFile.reset();
    mSecondImageFile.reset();
    mUpdateButton.reset();
    mWarningTextLabel.reset();
    mWarningTitleLabel.reset();
    mStatusLabel.reset();
    mProgressBar.reset();
    mRemainingTimeLabel.reset();
}

//==============================================================================
void CorvaneUpdateComponent::setStatus (const juce::String& text)
{
    mLastStatusLines = text;
    mStatusLabel->setText (mNotice.isEmpty() ? text : text + "\n" + mNotice, juce::dontSendNotification);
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
    mWarningTitleLabel->setVisible (visible);
    mWarningTextLabel->setVisible (visible);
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
    const auto folder = c.mBinariesFolder;
    FirmwareVersion best;

    const auto accept = [&] (const juce::File& file, FirmwareVersion version, bool warnings)
    {
        mFirstImageFile = std::make_unique<juce::File> (file);
        best = version;
        writeStatus ("Firmware to be installed : " + versionText (version.major, version.minor), warnings);
        setWarningsVisible (warnings);
    };

    if (isVantaModel (model))
    {
        if (! installedReported)
            return;

        writeStatus (noFirmwareText ("a .kfu package", controller().mBinariesFolder), true);
        setWarningsVisible (false);

        for (const auto& file : listByName (folder, "*.kfu"))
        {
            juce::FileInputStream in (file);
            uint8_t header[FirmwarePackages::headerSize] {};

            if (! in.openedOk() || in.read (header, (int) sizeof (header)) != (int) sizeof (header))
                continue;

            const auto package = FirmwarePackages::readPackageHeader (header);

            if (package.productType == model && accepts (package.version, best, 2))
                accept (file, package.version, true);
        }
    }
    else if (isKRModel (model))
    {
        writeStatus (noFirmwareText ("the .kfa and .kfb pair", controller().mBinariesFolder), installedReported);
        setWarningsVisible (false);

        for (const auto& file : listByName (folder, "*.kfa"))
        {
            const auto second = file.withFileExtension ("kfb");
            const auto version = FirmwarePackages::versionFromPairName (file.getFileNameWithoutExtension(), model);

            if (! version.has_value() || ! second.existsAsFile() || ! accepts (*version, best, 3))
                continue;

            accept (file, *version, installedReported);
            mSecondImageFile = std::make_unique<juce::File> (second);
        }
    }

    if (mFirstImageFile != nullptr)
        mUpdateButton->setEnabled (true);
}

//==============================================================================
void CorvaneUpdateComponent::buttonClicked (juce::Button* button)
{
    if (button != mUpdateButton.get())
        return;

    mTransferStarted = true;
    mNotice.clear();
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
        stopAfterFailure (unreadableText);
        return;
    }

    const int model = controller().mProductType.load();
    const int kind = isVantaModel (model) ? ReportCodec::Transfer::firmwarePackage : ReportCodec::Transfer::firstFirmwareImage;

    if (! isVantaModel (model) && ! isKRModel (model))
    {
        stopAfterFailure ({});
        return;
    }

    // The pair chosen now is the pair sent, whatever the folder holds by the second image.
    mSentSecondImage = mSecondImageFile != nullptr ? *mSecondImageFile : juce::File();
    mSendStartMs = nowMs();
    mProgress = 0.0;

    if (! startImage (*mFirstImageFile, kind))
        return;

    mStage = Stage::firstImage;
    startTimer (timerPeriodMs);
    // The next tick scans once more before the progress display takes over.
    mFirstImageFile.reset();
}

bool CorvaneUpdateComponent::startImage (const juce::File& file, int kind)
{
    const auto image = readWhole (file);

    if (! image.has_value())
    {
        const bool second = kind == ReportCodec::Transfer::secondFirmwareImage;
        stopAfterFailure (second ? secondImageUnreadableText : unreadableText);
        mSecondImageOwed = second;
        return false;
    }

    auto* writer = findUsbWriteThread();

    if (writer == nullptr
        || ! writer->startBlockTransfer (kind, *image, (int) image->getSize(), 0, 0, file.getFileNameWithoutExtension()))
    {
        const bool second = kind == ReportCodec::Transfer::secondFirmwareImage;
        stopAfterFailure (notTakenText);
        mSecondImageOwed = second;
        return false;
    }

    mTransferId = writer->getLastTransferId();
    mUpdateButton->setEnabled (false);
    return true;
}

void CorvaneUpdateComponent::stopAfterFailure (const juce::String& notice)
{
    mNotice = notice;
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
        return stopAfterFailure (refusedText);

    if (end != (int) End::closed)
        return stopAfterFailure (interruptedText);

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
        mNotice.clear();
        setStatus (finishedText);
        controller().mFirmwareUpdateStart = 0;
        return;
    }

    // The Vanta family's package is in: the bar follows the unit's own progress until it restarts.
    mStage = Stage::finished;
}

//==============================================================================
void CorvaneUpdateComponent::timerCallback()
{
    const auto now = nowMs();

    if (mStage == Stage::firstImage || mStage == Stage::secondImage)
        if (auto ended = TransferEvents::find (mTransferId))
            handleTransferEnd ((int) ended->end);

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
            stopAfterFailure (interruptedText);

        return;
    }

    auto& c = controller();

    if (mFirstImageFile == nullptr)
    {
        scanFirmwareFolder();

        // A unit in its update mode may report no version: the transfer is followed all the same.
        if (mStage == Stage::idle)
            return;
    }

    if (! mTransferStarted)
    {
        mUpdateButton->setVisible (true);

        if (c.mProductType.load() == mScannedModel && c.getSerial() == mScannedSerial)
            return;

        scanFirmwareFolder();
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
    mStatusLabel->setBounds (93, 90, w - 186, 126);
    mWarningTitleLabel->setFont (mWarningTitleLabel->getFont().withHeight (21.0f));
    mWarningTitleLabel->setBounds (90, 189, w - 180, 30);
    mWarningTextLabel->setFont (mWarningTextLabel->getFont().withHeight (21.0f));
    mWarningTextLabel->setBounds (90, 219, w - 180, 96);
    mUpdateButton->setBounds ((int) ((double) (w / 2) - 71.25), 372, 142, 19);
    mProgressBar->setBounds (120, 277, 498, 36);
    mRemainingTimeLabel->setBounds (120, 317, 498, 26);
}
