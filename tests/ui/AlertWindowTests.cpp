/*
 * Checks the alert window's answers, button order, placement, scaling and title. Cases about
 * answers pass runScripted a lambda that works a button from inside the modal loop, and compare
 * the code the modal run returns. The other cases build a window and inspect it without running
 * it. The constructor's third argument picks the buttons, and the expected codes depend on it.
 */
#include "DialogTestSupport.h"

#include "support/ControllerFixture.h"
#include "ui/CorvaneAlertWindow.h"

using namespace DialogTestSupport;

namespace
{
    enum class Key { enter, escape };

    struct AlertCase
    {
        // Becomes the last part of the test's name, so it must be unique and hold only letters,
        // digits or underscores.
        const char* name;
        int layout;
        Key key;
        int expected;
    };

    class AlertKeys : public ::testing::TestWithParam<AlertCase> {};
}

TEST_P (AlertKeys, KeyEndsTheWindowWithItsButtonsCode)
{
    CorvaneAlertWindow window ("Question", "Erase these slots?", GetParam().layout);
    const auto keyCode = GetParam().key == Key::enter ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey;

    // The result of pressShortcut is dropped on purpose: if no button takes the key, the window
    // stays open until the timer in runScripted ends it with -999, which matches no expected code.
    EXPECT_EQ (runScripted (window, [keyCode] (juce::Component& w) { pressShortcut (w, keyCode); }),
               GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Layouts, AlertKeys, ::testing::Values (
    AlertCase { "OkReturn", 0, Key::enter, 1 },
    AlertCase { "OkEscape", 0, Key::escape, 1 },
    AlertCase { "YesNoReturnIsYes", 1, Key::enter, 0 },
    AlertCase { "YesNoEscapeIsNo", 1, Key::escape, 1 },
    AlertCase { "FourButtonsReturnIsYes", 2, Key::enter, 0 },
    AlertCase { "FourButtonsEscapeIsCancel", 2, Key::escape, 3 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (CorvaneAlertWindow, ClicksAnswerWithTheCommandIdAndNoIsOnTheLeft)
{
    for (auto [caption, expected] : { std::pair { "Yes for all", 1 }, std::pair { "No", 2 } })
    {
        CorvaneAlertWindow window ("Question", "Copy?", 2);
        const juce::String text (caption);
        EXPECT_EQ (runScripted (window, [text] (juce::Component& w) { findButton (w, text)->triggerClick(); }),
                   expected);
    }

    CorvaneAlertWindow yesNo ("Question", "Copy?", 1);
    EXPECT_LT (findButton (yesNo, "No")->getX(), findButton (yesNo, "Yes")->getX());
    // Layout 7 stands for a number without buttons of its own: the window is still built, but
    // empty of them.
    CorvaneAlertWindow noLayout ("Note", "Nothing", 7);
    EXPECT_EQ (findAll<juce::Button> (noLayout).size(), 0);
}

TEST (CorvaneAlertWindow, DraggingStopsWithTheWholeWindowOnScreen)
{
    CorvaneAlertWindow window ("Note", "Moved", 0);
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    // The four false flags say that no edge is being stretched, so this counts as a move. The
    // target leaves 20 pixels inside the right edge and lies 300 below the bottom.
    window.mConstrainer.setBoundsForComponent (&window, window.getBounds().withPosition (screen.getRight() - 20,
                                                                                          screen.getBottom() + 300),
                                               false, false, false, false);

    EXPECT_TRUE (screen.contains (window.getBounds()));
}

class ScaledAlertTest : public ControllerFixture {};

TEST_F (ScaledAlertTest, ThreeQuarterScale)
{
    // Set before the window is built, so that its layout starts from this scale. Divided by 0.75,
    // the size below is 500 by 200 and the font height 20.
    buildController().mGuiSize = 0.75f;
    CorvaneAlertWindow window ("Note", "Scaled", 1);

    EXPECT_EQ (window.getWidth(), 375);
    EXPECT_EQ (window.getHeight(), 150);
    EXPECT_FLOAT_EQ (window.mMessageLabel.getFont().getHeight(), 15.0f);
    EXPECT_EQ (window.mYesButton->getBounds(), juce::Rectangle<int> (262, 112, 40, 18));
}

TEST (CorvaneAlertWindow, ItsTitleStandsAboveTheMessage)
{
    auto darkPixelsAtTheTop = [] (const juce::String& title)
    {
        CorvaneAlertWindow window (title, "This operation will reset the preset(s) on your Corvane device.", 1);
        const auto image = window.createComponentSnapshot (window.getLocalBounds());
        int dark = 0;

        for (int y = 8; y < 34; ++y)
            for (int x = 20; x < window.getWidth() - 20; ++x)
                dark += image.getPixelAt (x, y).getBrightness() < 0.3f ? 1 : 0;

        // The counted band ends at row 33. A message starting higher would add its own dark pixels
        // and pass for a title.
        EXPECT_GE (window.mMessageLabel.getY(), 34) << "the message runs into the title";
        return dark;
    };

    EXPECT_GT (darkPixelsAtTheTop ("Reset preset"), 30);
    // With an empty title nothing dark may remain, which shows that the pixels counted above come
    // from the title and not from the frame or background.
    EXPECT_EQ (darkPixelsAtTheTop ({}), 0);
}
