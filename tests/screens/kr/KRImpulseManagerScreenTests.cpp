// The KR memory manager's screen without a unit: its titles stay clear of the buttons beside them.
#include "support/ControllerFixture.h"

#include "screens/kr/KRImpulseManager.h"
#include "support/LabelText.h"

namespace
{
    // Tests build the screen themselves, after setting the scale it should open at.
    class KRMemoryScreen : public ControllerFixture
    {
    protected:
        void TearDown() override
        {
            // The screen goes while the controller's fixture still stands; left to the destructor,
            // it would outlive the base TearDown.
            screen.reset();
            ControllerFixture::TearDown();
        }

        std::unique_ptr<KRImpulseManager> screen;
    };
}

TEST_F (KRMemoryScreen, TheBankTitleStaysClearOfTheModeButtonsAtEveryScale)
{
    for (auto scale : { 0.5f, 0.75f, 1.0f })
    {
        SCOPED_TRACE (scale);
        auto& controller = buildController();
        controller.mWelcomeMemoryManagerShown = 1;
        controller.mGuiSize = scale;
        screen = std::make_unique<KRImpulseManager>();

        // Touching is allowed: a title ending at x = 100 passes beside a button starting at 100.
        EXPECT_LE (labelTextRight (screen->mBankLabel), (float) screen->mCabinetButton.getX());
        screen.reset();
    }
}

TEST_F (KRMemoryScreen, TitlesAndCountsStandOutFromTheDarkBackground)
{
    auto& controller = buildController();
    controller.mWelcomeMemoryManagerShown = 1;
    controller.mGuiSize = 0.75f;
    screen = std::make_unique<KRImpulseManager>();

    // The screen's own painting under each label, against the label's text.
    juce::Image painted (juce::Image::RGB, screen->getWidth(), screen->getHeight(), true);
    {
        juce::Graphics g (painted);
        // Calling paint directly leaves child components out, so the sampled pixels hold the
        // background without the labels' text.
        screen->paint (g);
    }

    for (auto* label : { &screen->mBankLabel, &screen->mLeftTitle, &screen->mLeftCount, &screen->mDeviceLabel,
                         &screen->mEmptySlotLabel, &screen->mTotalProgressLabel })
    {
        const auto under = painted.getPixelAt (label->getX() + 2, label->getY() + 2).getBrightness();
        const auto text = label->findColour (juce::Label::textColourId).getBrightness();
        // The difference is signed, so the text must be the lighter of the two: 0.9 on 0.2 passes,
        // 0.2 on 0.9 fails.
        EXPECT_GT (text - under, 0.5f) << label->getName();
    }
}
