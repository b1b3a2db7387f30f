#pragma once

#include "ui/CaptionedButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

/** View 5: writes the newest firmware package of the "Binaries" folder that fits the
    connected unit into it, and follows the transfer. The Vanta family takes one ".kfu"
    package; the KR-404 family a ".kfa" image, then command 100, then the ".kfb" image. */
class CorvaneUpdateComponent : public juce::Component,
                               public juce::Timer,
                               public juce::Button::Listener
{
public:
    CorvaneUpdateComponent();
    ~CorvaneUpdateComponent() override;

    /** Chooses the package for the connected unit and writes the status text. */
    void scanFirmwareFolder();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;

    /** The status, and below it what went wrong when something did. */
    juce::String getStatusText() const;
    juce::String getRemainingTimeText() const { return mRemainingTimeLabel->getText(); }
    bool isUpdateButtonShown() const { return mUpdateButton->isVisible() && mUpdateButton->isEnabled(); }
    bool areWarningsShown() const { return mWarningTitleLabel->isVisible() && mWarningTextLabel->isVisible(); }
    bool isProgressShown() const { return mProgressBar->isVisible(); }
    /** A firmware is on its way to the unit (an image, or the pause between the two). */
    bool isWriting() const noexcept { return mStage == Stage::firstImage || mStage == Stage::pause || mStage == Stage::secondImage; }
    /** The whole firmware went to the unit. */
    bool hasWritten() const noexcept { return mStage == Stage::finished; }
    /** The last firmware on its way to the unit was cut off (the unit gone) before its end. */
    bool wasCutOff() const noexcept { return mCutOff; }
    double getProgress() const { return mProgress; }
    /** Takes in the end of the running transfer once it has ended; true when it did so now.
        A Vanta package's end fills the bar. */
    bool followTransferEnd();
    /** The chosen package (".kfu") or first image (".kfa"); none when nothing fits. */
    juce::File getChosenFile() const { return mFirstImageFile != nullptr ? *mFirstImageFile : juce::File(); }

    static constexpr int timerPeriodMs = 50;
    /** The KR-404 family's pause between the end of the first image and command 100. */
    static constexpr int imagePauseMs = 1000;

    /** A failure the screen reports, worded with and without the Update button. */
    struct Notice;

private:
    enum class Stage { idle, firstImage, pause, secondImage, finished };

    void setStatus (const juce::String& text);
    void writeStatus (const juce::String& firmwareLine, bool withInstalledLine);
    void setWarningsVisible (bool visible);
    void layoutStatus();
    /** Sends the image: the bytes given, or the file's as read now. */
    bool startImage (const juce::File& file, int kind, std::optional<juce::MemoryBlock> image = std::nullopt);
    void followKRFamily (float p, juce::int64 now);
    void followVantaFamily();
    void handleTransferEnd (int end);
    void stopAfterFailure (const Notice* notice);
    /** Sends the firmware at once when it was asked for elsewhere and the screen is ready. */
    void followStartRequest();
    /** The package last chosen for sending is not as the update service lists it: its download
        is offered again. */
    void offerDownloadAgain();
    void showRemainingTime (juce::int64 now);

    juce::Image mBackground;
    bool mTransferStarted = false;
    int mScannedModel = -1;
    juce::String mScannedSerial;
    double mProgress = 0.0;
    std::unique_ptr<juce::File> mFirstImageFile;
    std::unique_ptr<juce::File> mSecondImageFile;
    bool mSecondImageRunning = false;
    std::unique_ptr<juce::ProgressBar> mProgressBar;
    std::unique_ptr<juce::Label> mStatusLabel;
    std::unique_ptr<juce::Label> mWarningTitleLabel;
    std::unique_ptr<juce::Label> mWarningTextLabel;
    std::unique_ptr<CaptionedImageButton> mUpdateButton;

    // How the running transfer is followed: by its published end, not by the bar's value.
    std::unique_ptr<juce::Label> mRemainingTimeLabel;
    Stage mStage = Stage::idle;
    int mTransferId = 0;
    juce::int64 mPauseStartMs = 0;
    juce::int64 mSendStartMs = 0;
    /** The first image is in the unit and command 100 went: Update sends the second again. */
    bool mSecondImageOwed = false;
    juce::File mSentFirstImage;
    juce::File mSentSecondImage;
    /** The second image as it was read and checked with the first, until it is sent. */
    std::unique_ptr<juce::MemoryBlock> mSecondImageBytes;
    /** The last failure, said under the status text until the next Update. */
    const Notice* mNotice = nullptr;
    bool mCutOff = false;
    juce::String mLastStatusLines;
    juce::String mSendingSerial;
    std::unique_ptr<juce::Label> mNoticeLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneUpdateComponent)
};
