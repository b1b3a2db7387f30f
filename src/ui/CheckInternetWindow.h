#pragma once

#include "ui/VeldmarkDialogWindow.h"

/** Shown while the program contacts its web service (mode 0, with the wait
    cursor) or when it cannot reach it (mode 1). "Cancel" exits 0. */
class CheckInternetWindow : public VeldmarkDialogWindow
{
public:
    explicit CheckInternetWindow (int mode);
    ~CheckInternetWindow() override;

    void buttonClicked (juce::Button* button) override;

    juce::Label mTitleLabel, mMessageLabel;
    juce::TextButton mCancelButton;

    static constexpr const char* noConnectionMessage =
        "This operation requires that your computer has an active Internet connection.\n\t\t\t\t\t\t"
        "If this computer is connected to the Internet, please check your Internet settings and make sure "
        "the Corvane Duzude is not blocked by a firewall.";

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckInternetWindow)
};
