// The KR memory manager's screen without a unit: its titles stay clear of the buttons beside them.
#include "support/ControllerFixture.h"

#include "screens/kr/KRImpulseManager.h"

namespace
{
    class KRMemoryScreen : public ControllerFixture
    {
    protected:
        void TearDown() override
        {
            screen.reset();
            ControllerFixture::TearDown();
        }

        std::unique_ptr<KRImpulseManager> screen;
    };

    /** Where a one-line label's text ends, from its justification and font. */
    float textRight (const juce::Label& label)
    {
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        const auto width = label.getFont().getStringWidthFloat (label.getText());
        const auto justification = label.getJustificationType();
        const auto left = justification.testFlags (juce::Justification::left)    ? (float) area.getX()
                        : justification.testFlags (juce::Justification::right)   ? (float) area.getRight() - width
                                                                                 : (float) area.getCentreX() - width / 2.0f;
        return (float) label.getX() + left + width;
    }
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

        EXPECT_LE (textRight (screen->mBankLabel), (float) screen->mCabinetButton.getX());
        screen.reset();
    }
}
