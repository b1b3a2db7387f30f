#pragma once

#include "ui/CorvaneAnimImage.h"
#include "ui/VeldmarkDialogWindow.h"

/** Shown while the user completes a purchase in the browser; only "Cancel" ends it (exit 0). */
class CheckOutWindow : public VeldmarkDialogWindow
{
public:
    CheckOutWindow();
    ~CheckOutWindow() override;

    void buttonClicked (juce::Button* button) override;

    juce::Label mTitleLabel, mTextLabel;
    CorvaneAnimImage mWaitIcon { "Wait Icon", false };
    juce::TextButton mCancelButton { "Cancel" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckOutWindow)
};
