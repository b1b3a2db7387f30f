#pragma once

#include "ui/CorvaneAnimImage.h"
#include "ui/VeldmarkDialogWindow.h"

/** Shown while the user completes a purchase in the browser; only "Cancel" ends it (exit 0).
    When the browser could not be opened it says so instead and shows the address to copy. */
class CheckOutWindow : public VeldmarkDialogWindow,
                       private juce::Timer
{
public:
    CheckOutWindow();
    ~CheckOutWindow() override;

    void buttonClicked (juce::Button* button) override;

    /** The check-out page just handed to the browser, and whether the browser took it; the
        next window built shows it. */
    static void noteBrowserLaunch (const juce::URL& address, bool opened);

    /** True while the window says the browser could not be opened. */
    bool showsLaunchFailure() const noexcept { return mAddressEditor.isVisible(); }

    /** A launcher that finds no browser gives up within moments: the window looks this often. */
    static constexpr int watchPeriodMs = 250;

    static constexpr const char* waitText = "Your web browser has been opened on the Veldmark Vendory to complete your purchase.\n"
                                            "Once the purchase is validated, the cabinets you bought are downloaded into Corvane Remote; "
                                            "you then load them into your unit from the memory manager.";
    static constexpr const char* failureText = "Your web browser could not be opened. To complete your purchase, "
                                               "copy this address into a web browser:";

    juce::Label mTitleLabel, mTextLabel;
    CorvaneAnimImage mWaitIcon { "Wait Icon", false };
    juce::TextEditor mAddressEditor;
    juce::TextButton mCancelButton { "Cancel" };

private:
    void timerCallback() override;
    void showLaunchFailure();

    juce::String mAddress;
    int mTicksWatched = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckOutWindow)
};
