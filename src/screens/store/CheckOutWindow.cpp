#include "screens/store/CheckOutWindow.h"

#include "ui/EmbeddedArt.h"

namespace
{
    constexpr int contentWidth = VeldmarkDialogWindow::contentWidth;
    constexpr int waitFrames = 31;
    constexpr int waitStepMs = 100;
}

CheckOutWindow::CheckOutWindow()
    : VeldmarkDialogWindow ("Check Out Window")
{
    addBodyLabel (mTitleLabel, "Title", "Your Veldmark Vendory", mTitleFont, juce::Justification::centred,
                  { 0, 23, contentWidth, 23 });
    addBodyLabel (mTextLabel, "Text Label",
                  "Your web browser has been opened on the Veldmark Vendory to complete your purchase.\n"
                  "Once the purchase is validated, the cabinets you bought are downloaded into Corvane Remote; "
                  "you then load them into your unit from the memory manager.",
                  mTextFont, juce::Justification::centredTop, { 80, 55, contentWidth - 160, 150 });

    const auto strip = EmbeddedArt::findImage ("loading_circlelist6_png");
    mWaitIcon.setImage (strip, waitFrames);
    mWaitIcon.setBounds (280, 210, juce::roundToInt (mWaitIcon.getFrameWidth() * 0.7),
                         juce::roundToInt (mWaitIcon.getFrameHeight() * 0.7));
    mBody.addAndMakeVisible (mWaitIcon);
    mWaitIcon.startTimer (waitStepMs);

    addBodyButton (mCancelButton, "Cancel", { 255, 270, 100, 24 });
}

CheckOutWindow::~CheckOutWindow()
{
    mWaitIcon.stopTimer();
}

void CheckOutWindow::buttonClicked (juce::Button* button)
{
    if (button == &mCancelButton)
        exitModalState (0);
    else
        VeldmarkDialogWindow::buttonClicked (button);
}
