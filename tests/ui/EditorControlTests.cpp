/*
 * Tests the editor's slider together with the link that turns its values into numbered device
 * parameters. User input travels from the slider through the link to a recording sender, while
 * values from the unit enter through the link or the parameter mirror and must not be sent back.
 * The fixture builds the slider, then the link, and takes them down in the opposite order. The
 * plain tests at the end need no link: they check only how a slider writes its values, reads text
 * and searches its value table.
 */
#include "ui/CorvaneLookAndFeel.h"
#include "ui/CorvaneSlider.h"
#include "ui/CorvaneSliderLabel.h"
#include "ui/EditorParameterLink.h"
#include "ui/ParameterSender.h"

#include "device/ParameterMirror.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
    // Stands in for the device: it keeps each number and value in the order sent, so that tests
    // can check the last message, the count, or that nothing was sent.
    struct RecordingSender : ParameterSender
    {
        void sendParameter (int number, int value) override { sent.emplace_back (number, value); }
        std::vector<std::pair<int, int>> sent;
    };

    const double* percentTable()
    {
        // Static, so that the pointer handed out stays valid after the function returns, and the
        // table is computed only once.
        static const auto table = []
        {
            std::array<double, CorvaneSlider::tableSize> t {};

            for (int i = 0; i < CorvaneSlider::tableSize; ++i)
                t[(size_t) i] = std::round (i * 100.0 / 127.0);

            return t;
        }();

        return table.data();
    }

    juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods,
                                 juce::Point<float> downPosition)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        // The last argument marks the event as a drag, which holds when the pointer is away from
        // where it was pressed.
        return juce::MouseEvent (source, position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now,
                                 downPosition, now, 1, position != downPosition);
    }

    /** Types into the modal value editor once it is up, then ends it with the given key handler. */
    void typeIntoValueEditor (const juce::String& text, bool escape)
    {
        // Only posts the work, so call it before showValueEditor, whose modal loop then delivers
        // it.
        juce::MessageManager::callAsync ([text, escape]
        {
            auto* editor = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyModalComponent());
            ASSERT_NE (editor, nullptr);
            editor->setText (text, false);
            auto* box = dynamic_cast<CorvaneSliderLabel*> (editor->getParentComponent());
            ASSERT_NE (box, nullptr);

            if (escape)
                box->textEditorEscapeKeyPressed (*editor);
            else
                box->textEditorReturnKeyPressed (*editor);
        });
    }

    class EditorControl : public ::testing::Test
    {
    protected:
        /** A slider for parameter number, shown with the program's value box. */
        CorvaneSlider& makeSlider (int number, double minimum, double maximum, double interval,
                                   EditorParameterLink::Conversion conversion = EditorParameterLink::Conversion::none,
                                   int instance = 0)
        {
            // The link is given no parameter number of its own, so the slider has to carry it, and
            // must exist first.
            slider = std::make_unique<CorvaneSlider> ("Test Slider", number);
            slider->setLookAndFeel (&CorvaneLookAndFeel::getInstance());
            slider->setSliderStyle (juce::Slider::LinearHorizontal);
            slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 20);
            slider->setRange (minimum, maximum, interval);
            slider->setBounds (0, 0, 220, 60);
            slider->getProperties().set (CorvaneEditorComponent::parameterNumberProperty, number);
            link = std::make_unique<EditorParameterLink> (*slider, sender, conversion, instance);
            return *slider;
        }

        void TearDown() override
        {
            // The link was built on the slider, so it goes first. The slider then lets go of the
            // shared look and feel before it is destroyed itself.
            link.reset();

            if (slider != nullptr)
                slider->setLookAndFeel (nullptr);
        }

        // Declared before the link, and so destroyed after it: the link is built on this sender.
        RecordingSender sender;
        std::unique_ptr<CorvaneSlider> slider;
        std::unique_ptr<EditorParameterLink> link;
    };
}

TEST_F (EditorControl, DragSendsThePercentAsTheUnitsRawValue)
{
    auto& s = makeSlider (3, 0.0, 100.0, 1.0, EditorParameterLink::Conversion::percent);
    // Set silently, so that the record holds only what the drag sends.
    s.setValue (0.0, juce::dontSendNotification);

    const juce::Point<float> start (20.0f, 10.0f), end (120.0f, 10.0f);
    s.mouseDown (mouseEvent (s, start, juce::ModifierKeys::leftButtonModifier, start));
    s.mouseDrag (mouseEvent (s, end, juce::ModifierKeys::leftButtonModifier, start));

    // Where the drag ends depends on how the track is laid out, so the expected message is worked
    // out from the value reached and not from a fixed number.
    const int percent = (int) s.getValue();
    ASSERT_GT (percent, 0);
    ASSERT_FALSE (sender.sent.empty());
    EXPECT_EQ (sender.sent.back(), std::make_pair (3, EditorParameterLink::percentToDevice (percent)));
}

TEST_F (EditorControl, AltDragMovesNothingAndAltClickRestoresTheDefault)
{
    auto& s = makeSlider (27, 0.0, 127.0, 1.0);
    s.setDefaultValue (13.0);
    s.setValue (90.0, juce::dontSendNotification);

    const juce::Point<float> start (30.0f, 10.0f), end (150.0f, 10.0f);
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    // The press alone restores the default of 13 and sends it, before any movement.
    s.mouseDown (mouseEvent (s, start, alt, start));
    ASSERT_EQ (s.getValue(), 13.0);
    ASSERT_FALSE (sender.sent.empty());
    EXPECT_EQ (sender.sent.back(), std::make_pair (27, 13));

    // The press has already sent a message, so the drag is judged by the count staying the same.
    const auto sentBeforeDrag = sender.sent.size();
    s.mouseDrag (mouseEvent (s, end, alt, start));
    EXPECT_EQ (s.getValue(), 13.0);
    EXPECT_EQ (sender.sent.size(), sentBeforeDrag);
}

TEST_F (EditorControl, WheelStepsOneIntervalWithinTheRangeForInstanceB)
{
    struct Case { double start; float deltaY; double expected; };
    const Case cases[] = {
        { -6.0, 0.5f, -5.0 },
        { -6.0, -0.5f, -7.0 },
        { -6.0, 0.0f, -7.0 },     // no movement counts as a step down
        { 12.0, 1.0f, 12.0 },     // stops at the maximum
        { -95.0, -1.0f, -95.0 },  // and at the minimum
    };

    // The final 1 selects the second instance, whose device numbers lie 39 higher: 36 becomes 75.
    auto& s = makeSlider (36, -95.0, 12.0, 1.0, EditorParameterLink::Conversion::none, 1);

    for (const auto& c : cases)
    {
        s.setValue (c.start, juce::dontSendNotification);
        sender.sent.clear();

        juce::MouseWheelDetails wheel {};
        wheel.deltaY = c.deltaY;
        s.mouseWheelMove (mouseEvent (s, { 10.0f, 10.0f }, {}, { 10.0f, 10.0f }), wheel);

        EXPECT_EQ (s.getValue(), c.expected) << "from " << c.start << " delta " << c.deltaY;

        // At a limit the value does not change, and those cases leave open whether anything is
        // sent.
        if (c.expected != c.start)
        {
            ASSERT_EQ (sender.sent.size(), 1u);
            // The raw value counts up from the slider's minimum: -5 is sent as 90 and -7 as 88.
            EXPECT_EQ (sender.sent.front(), std::make_pair (36 + 39, (int) (c.expected + 95.0)));
        }
    }
}

TEST_F (EditorControl, TypedEntryGoesThroughThePercentTable)
{
    struct Case { const char* typed; bool escape; double expected; };
    const Case cases[] = {
        { "50", false, 64.0 },   // 50 % is shown by 63 and 64: the last of the run
        { "2", false, 3.0 },     // entries 2 and 3 both show 2
        { "-5", false, 0.0 },    // below the first entry
        { "250", false, 127.0 }, // at or above the last entry
        { "75", true, 95.0 },    // Escape applies what was typed
    };

    // The range is the table's index, 0 to 127. Typed text is a percentage, which is looked up in
    // the table to find the index.
    auto& s = makeSlider (16, 0.0, 127.0, 1.0);
    s.setValueTable (percentTable());
    s.setTextValueSuffix (" %");

    for (const auto& c : cases)
    {
        // No case expects 10, so each entry is a real change and must send exactly one message.
        s.setValue (10.0, juce::dontSendNotification);
        sender.sent.clear();

        typeIntoValueEditor (c.typed, c.escape);
        s.showValueEditor();

        EXPECT_EQ (s.getValue(), c.expected) << c.typed;
        ASSERT_EQ (sender.sent.size(), 1u) << c.typed;
        // What is sent is the index and not the percentage: typing 50 sends 64.
        EXPECT_EQ (sender.sent.front(), std::make_pair (16, (int) c.expected));
        ASSERT_NE (s.getValueBox(), nullptr);
        EXPECT_FALSE (s.getValueBox()->isEditing());
    }
}

TEST_F (EditorControl, TheValueEditorStartsFromTheTextWithoutTheSuffixCharacters)
{
    auto& s = makeSlider (36, -95.0, 12.0, 1.0);
    s.setTextValueSuffix (" dB");
    s.setValue (-6.0, juce::dontSendNotification);

    juce::String seen;
    juce::MessageManager::callAsync ([&seen]
    {
        auto* editor = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (editor, nullptr);
        seen = editor->getText();
        // Closes the editor without either key handler, so no text is applied and the value stays
        // at -6.
        editor->exitModalState (0);
    });
    s.showValueEditor();

    EXPECT_EQ (seen, "-6");
    EXPECT_EQ (s.getValue(), -6.0);
}

TEST_F (EditorControl, AValueFromTheUnitMovesTheControlWithoutSendingIt)
{
    auto& s = makeSlider (14, 0.0, 100.0, 1.0, EditorParameterLink::Conversion::percent);
    // Raw 64 of 127 is 50.4 percent, which the control shows as 50.
    link->setValueFromUnit (64);
    EXPECT_EQ (s.getValue(), 50.0);
    EXPECT_TRUE (sender.sent.empty());
    // A value from the unit also starts the value box's countdown at its full length.
    EXPECT_EQ (s.mValueBoxCountdown, CorvaneSlider::valueBoxPinTicks);
}

TEST_F (EditorControl, AChangedMirrorEntryMovesTheControlOnceWithoutSendingIt)
{
    auto& s = makeSlider (19, -20.0, 20.0, 1.0, EditorParameterLink::Conversion::none, 1);
    // The mirror is shared by the whole program, so a change flag left by another test is cleared
    // first.
    clearParameterChanged (19 + 39);
    EXPECT_FALSE (link->refreshFromMirror());

    // Raw 25 counted from the minimum of -20 gives 5.
    setParameterFromDevice (19 + 39, 25);
    EXPECT_TRUE (link->refreshFromMirror());
    EXPECT_EQ (s.getValue(), 5.0);
    // The refresh takes the flag down, which is why the next one reports nothing to do.
    EXPECT_EQ (getParameterEntry (19 + 39).changed, 0);
    EXPECT_FALSE (link->refreshFromMirror());
    EXPECT_TRUE (sender.sent.empty());
}

TEST_F (EditorControl, AParameterNumberOutsideTheTableDoesNothing)
{
    auto& s = makeSlider (250, 0.0, 127.0, 1.0, EditorParameterLink::Conversion::none, 1);
    // No device parameter belongs to 250 in the second instance, and -1 says so. Changes in both
    // directions are then ignored: the slider keeps 40, and the 5 from the unit does not reach it.
    EXPECT_EQ (link->getDeviceParameterNumber(), -1);

    s.setValue (40.0, juce::sendNotificationSync);
    link->setValueFromUnit (5);
    EXPECT_FALSE (link->refreshFromMirror());

    EXPECT_TRUE (sender.sent.empty());
    EXPECT_EQ (s.getValue(), 40.0);
}

TEST (CorvaneSliderText, ShowsValuesAsTheDecimalsAndTableSay)
{
    // Decimals are shown only below noDecimalsFrom: with a limit of 10, 9.5 keeps its decimal
    // while 14.3 becomes 14. With a table, the value is an index and the text shows the entry, so
    // 64 reads as 50.
    struct Case { bool table; int decimals; int noDecimalsFrom; double interval; double value; const char* expected; };
    const Case cases[] = {
        { false, 0, 0, 0.1, 12.6, "13 ms" },
        { false, 1, 10, 0.1, 9.5, "9.5 ms" },
        { false, 1, 10, 0.1, 10.0, "10 ms" },
        { false, 1, 10, 0.1, 14.3, "14 ms" },
        { true, 0, 0, 1.0, 64.0, "50 ms" },
        { true, 0, 0, 1.0, 2.0, "2 ms" },
    };

    for (const auto& c : cases)
    {
        CorvaneSlider slider ("Text", 0);
        slider.setRange (0.0, 127.0, c.interval);
        slider.setTextValueSuffix (" ms");
        slider.setDecimals (c.decimals, c.noDecimalsFrom);

        if (c.table)
            slider.setValueTable (percentTable());

        EXPECT_EQ (slider.getTextFromValue (c.value), juce::String (c.expected)) << c.value;
    }
}

TEST (CorvaneSliderText, ReadsTypedTextAsTheDisplayModeSays)
{
    // Plain text may start with spaces and plus signs, and reading stops after the number; text
    // that starts with letters gives 0. In pan mode an L makes the number negative, while an R or
    // no letter leaves it positive.
    struct Case { int mode; const char* text; double expected; };
    const Case cases[] = {
        { CorvaneSlider::plainDisplay, "+ +12 dB", 12.0 },
        { CorvaneSlider::plainDisplay, "  7.5", 7.5 },
        { CorvaneSlider::plainDisplay, "dB 12", 0.0 },
        { CorvaneSlider::panDisplay, "12L", -12.0 },
        { CorvaneSlider::panDisplay, "12R", 12.0 },
        { CorvaneSlider::panDisplay, "12", 12.0 },
    };

    for (const auto& c : cases)
    {
        CorvaneSlider slider ("Text", 0);
        slider.setRange (-100.0, 100.0, 1.0);
        slider.setTextValueSuffix (" dB");
        slider.setDisplayMode (c.mode);
        EXPECT_EQ (slider.getValueFromText (c.text), c.expected) << c.text;
    }
}

TEST (CorvaneSliderText, PanAndOffModesNeedNoSuffix)
{
    CorvaneSlider slider ("Pan", 37);
    slider.setRange (-100.0, 100.0, 2.0);
    slider.setTextValueSuffix (" %");

    // The letter replaces both sign and suffix, and the centre has neither.
    slider.setDisplayMode (CorvaneSlider::panDisplay);
    EXPECT_EQ (slider.getTextFromValue (-20.0), "20L");
    EXPECT_EQ (slider.getTextFromValue (20.0), "20R");
    EXPECT_EQ (slider.getTextFromValue (0.0), "0");

    slider.setDisplayMode (CorvaneSlider::offAtZeroDisplay);
    EXPECT_EQ (slider.getTextFromValue (0.0), "OFF");
    // Only zero is replaced by the word; other values keep number and suffix.
    EXPECT_EQ (slider.getTextFromValue (4.0), "4 %");
}

TEST (CorvaneSliderTable, HalfwayBetweenTwoEntriesTakesTheLowerIndex)
{
    const std::array<double, CorvaneSlider::tableSize> table = []
    {
        std::array<double, CorvaneSlider::tableSize> t {};

        for (int i = 0; i < CorvaneSlider::tableSize; ++i)
            t[(size_t) i] = i * 10.0;

        return t;
    }();

    CorvaneSlider slider ("Table", 0);
    // Without a table there is nothing to search, and -1 is the answer.
    EXPECT_EQ (slider.findTableIndex (5.0), -1);

    slider.setValueTable (table.data());
    // Entry 1 is 10 and entry 2 is 20, so 15 is equally far from both and the lower index wins;
    // 15.1 is nearer to 20. Values beyond the first entry stop at index 0.
    EXPECT_EQ (slider.findTableIndex (15.0), 1);
    EXPECT_EQ (slider.findTableIndex (15.1), 2);
    EXPECT_EQ (slider.findTableIndex (-1.0), 0);
    EXPECT_EQ (slider.findTableIndex (1270.0), 127);
}
