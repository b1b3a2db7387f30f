#include "ui/CorvaneLookAndFeel.h"
#include "ui/FallbackGlyphs.h"
#include "ui/CorvaneSlider.h"
#include "ui/CorvaneSliderLabel.h"
#include "ui/UiResources.h"
#include "support/MouseDriver.h"
#include "support/PixelChecks.h"
#include "support/StderrCapture.h"

#include <gtest/gtest.h>

namespace
{
    /** The look and feel lives for the whole test run, as it does in the program. */
    struct LookAndFeelLifetime : ::testing::Environment
    {
        void TearDown() override { CorvaneLookAndFeel::deleteInstance(); }
    };

    [[maybe_unused]] auto* const lookAndFeelLifetime = ::testing::AddGlobalTestEnvironment (new LookAndFeelLifetime);
}

TEST (CorvaneLookAndFeel, ComboBoxFontsDependOnNames)
{
    auto& lf = CorvaneLookAndFeel::getInstance();
    const float previous = lf.uiScale;
    lf.uiScale = 0.5f;

    juce::Component setup ("Setup Component");
    juce::ComboBox presets ("device preset list"), setupBox ("Rate"), other ("Room");
    setup.addChildComponent (presets);
    setup.addChildComponent (setupBox);

    for (auto* box : { &presets, &setupBox, &other })
        box->setSize (200, 40);

    EXPECT_FLOAT_EQ (lf.getComboBoxFont (presets).getHeight(), 15.0f);
    EXPECT_EQ (lf.getComboBoxFont (presets).getTypefaceName(), juce::Font().getTypefaceName());
    EXPECT_FLOAT_EQ (lf.getComboBoxFont (setupBox).getHeight(), 13.0f);
    EXPECT_EQ (lf.getComboBoxFont (setupBox).getTypefaceName(), juce::Font().getTypefaceName());
    EXPECT_FLOAT_EQ (lf.getComboBoxFont (other).getHeight(), 40.0f);
    EXPECT_EQ (lf.getComboBoxFont (other).getTypefaceName(),
               UiResources::getFont (UiResources::regularTypeface, 10.0f).getTypefaceName());

    lf.uiScale = previous;
}

TEST (CorvaneLookAndFeel, ScrollBarsHaveNoButtons)
{
    EXPECT_FALSE (CorvaneLookAndFeel::getInstance().areScrollbarButtonsVisible());
}

TEST (CorvaneLookAndFeel, SliderValueBoxesAreTheProgramsOwn)
{
    CorvaneSlider slider ("Knob", 4);
    slider.setLookAndFeel (&CorvaneLookAndFeel::getInstance());
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colours::orange);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 20);

    auto* box = slider.getValueBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->findColour (juce::Label::textColourId), juce::Colours::orange);
    EXPECT_EQ (box->findColour (juce::TextEditor::backgroundColourId), juce::Colours::white);
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);

    slider.setLookAndFeel (nullptr);
}

TEST (CorvaneLookAndFeel, ButtonFacesFollowFocusAndState)
{
    const juce::Colour base (0xFF4080C0);
    EXPECT_EQ (CorvaneLookAndFeel::createBaseColour (base, false, false, false), base.withMultipliedSaturation (0.9f));
    EXPECT_EQ (CorvaneLookAndFeel::createBaseColour (base, true, true, false),
               base.withMultipliedSaturation (1.3f).contrasting (0.1f));
    EXPECT_EQ (CorvaneLookAndFeel::createBaseColour (base, false, true, true),
               base.withMultipliedSaturation (0.9f).contrasting (0.2f));
}

TEST (CorvaneLookAndFeel, SmallButtonsPaintTheirWholeFaceWithinTheButton)
{
    // The size of the program's smallest text buttons, one smaller, and a usual one; each in
    // its states and joined to its neighbours on either side.
    struct Case { int width, height; bool over, down; int connected; };
    const Case cases[] = {
        { 25, 11, false, false, 0 }, { 25, 11, true, false, 0 }, { 25, 11, false, true, 0 },
        { 25, 11, false, false, juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight },
        { 9, 5, false, false, 0 }, { 100, 24, true, true, 0 },
    };

    auto& lf = CorvaneLookAndFeel::getInstance();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + (c.over ? " over" : "")
                      + (c.down ? " down" : "") + (c.connected != 0 ? " joined" : ""));
        juce::TextButton button ("button");
        button.setSize (c.width, c.height);
        button.setConnectedEdges (c.connected);

        // A debug build of the library reports what it refuses to draw.
        StderrCapture reported;
        juce::Image image (juce::Image::ARGB, c.width, c.height, true);

        {
            juce::Graphics g (image);
            lf.drawButtonBackground (g, button, juce::Colour (65, 19, 133), c.over, c.down);
        }

        const auto said = reported.stop();
        EXPECT_FALSE (said.contains ("JUCE Assertion")) << said;
        const auto middle = image.getPixelAt (c.width / 2, c.height / 2).getAlpha();
        EXPECT_GT (middle, 0) << "the face's middle is painted";

        if (c.connected == 0)
        {
            EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), middle) << "a round corner leaves the button's corner barer";
        }
    }
}

TEST (CorvaneLookAndFeel, TooltipsUseSixteenPixelTextWhileADialogIsModal)
{
    auto& lf = CorvaneLookAndFeel::getInstance();
    const float previous = lf.uiScale;
    lf.uiScale = 1.0f;
    const juce::Rectangle<int> parent (0, 0, 1920, 1080);
    const auto normal = lf.getTooltipBounds ("Tip", { 100, 100 }, parent);

    juce::Component dialog;
    dialog.enterModalState (false);
    const auto modal = lf.getTooltipBounds ("Tip", { 100, 100 }, parent);
    dialog.exitModalState (0);
    MouseDriver::deliverPosted();

    EXPECT_LT (modal.getHeight(), normal.getHeight());
    EXPECT_EQ (modal.getPosition(), juce::Point<int> (124, 106));
    lf.uiScale = previous;
}

TEST (CorvaneLookAndFeel, SingleLineLabelsKeepALongTextOutOfTheRowsBelow)
{
    // A fly-case row: a name label 90 x 150 with a 20-pixel font, its other texts 20 pixels lower.
    juce::Label label ("Name", "A cabinet name far longer than its row");
    label.setLookAndFeel (&CorvaneLookAndFeel::getInstance());
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setFont (juce::Font (20.0f));
    label.setBounds (0, 0, 90, 150);

    auto inkOutsideTheMiddleLine = [&label]
    {
        const auto image = label.createComponentSnapshot (label.getLocalBounds());
        const int top = 75 - 12, bottom = 75 + 12;

        for (int y = 1; y < image.getHeight() - 1; ++y)
            for (int x = 1; x < image.getWidth() - 1; ++x)
                if ((y < top || y >= bottom) && image.getPixelAt (x, y).getAlpha() > 0)
                    return true;

        return false;
    };

    EXPECT_TRUE (inkOutsideTheMiddleLine());   // wrapped over several lines
    CorvaneLookAndFeel::setSingleLine (label, true);
    EXPECT_FALSE (inkOutsideTheMiddleLine());
    CorvaneLookAndFeel::setSingleLine (label, false);
    EXPECT_TRUE (inkOutsideTheMiddleLine());

    label.setLookAndFeel (nullptr);
}

TEST (CorvaneLookAndFeel, TheProgramsOwnFaceIsMeasuredBeforeTheFallbackFaceIsKnown)
{
    // The program's face asks the library for its fallback face on a letter it lacks, and that
    // face comes back through the look and feel for its own wrapper: measuring must not wait
    // on itself. Both caches are emptied so the fallback face is looked up afresh.
    auto& lf = CorvaneLookAndFeel::getInstance();
    auto* previous = &juce::LookAndFeel::getDefaultLookAndFeel();
    juce::LookAndFeel::setDefaultLookAndFeel (&lf);
    juce::Typeface::clearTypefaceCache();
    TypefaceWithFallback::releaseWrapped();

    for (auto* resource : { UiResources::regularTypeface, UiResources::boldTypeface })
    {
        // A style of its own sends the font through the library's cache and the look and feel.
        const auto font = juce::Font (UiResources::getTypeface (resource)).withHeight (18.0f).withStyle (juce::Font::underlined);
        EXPECT_GT (font.getStringWidth ("I forgot my password"), 0) << resource;
    }

    juce::LookAndFeel::setDefaultLookAndFeel (previous);
    juce::Typeface::clearTypefaceCache();
}

// The program's texts break words with runs of tabs: a label draws each run as the space it
// stands for, and as nothing where a space or a line break is there already or at an end.
TEST (CorvaneLookAndFeel, LabelsDrawTabsAsTheWordBreaksTheyStandFor)
{
    const struct { const char* text; const char* readsAs; } cases[] = {
        { "Please use it only if requested.\t\t\t\t\t\tIf in doubt, restart.", "Please use it only if requested. If in doubt, restart." },
        { "Not the standard procedure. \t\t\t\t\t\tIt may be used.", "Not the standard procedure. It may be used." },
        { "Page Up: Select previous device\n\t\t\t\t\t\tPage Down: Select next device", "Page Up: Select previous device\nPage Down: Select next device" },
        { "The local list.\n\n\t\t\t\tThe Corvane list. \t\t\t\tIf no slot", "The local list.\n\nThe Corvane list. If no slot" },
        { "\t\tNothing at either end\t\t", "Nothing at either end" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.readsAs));
        juce::Label label ("Message", c.text);
        label.setLookAndFeel (&CorvaneLookAndFeel::getInstance());
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setJustificationType (juce::Justification::horizontallyJustified);
        label.setFont (UiResources::getFont (UiResources::boldTypeface, 18.0f));
        label.setBounds (0, 0, 420, 120);

        EXPECT_TRUE (drawnAs (label, c.readsAs));
        // The twin tells texts apart: one space less draws other pixels.
        EXPECT_FALSE (drawnAs (label, juce::String (c.readsAs).replaceFirstOccurrenceOf (" ", "")));
        label.setLookAndFeel (nullptr);
    }
}

// The instance strips' names move along their strip: a text wider than its "Cab Label" is drawn
// on one line, unsqueezed and without dots, cut at the edges the label's justification gives.
// The narrow strip shows exactly its part of the same text drawn in a strip wide enough for it.
TEST (CorvaneLookAndFeel, CabLabelsDrawALongTextOnOneLineCutAtTheirEdges)
{
    const struct { juce::Justification justification; int shift; } cases[] = {
        { juce::Justification::centredLeft, 0 },   // the narrow strip shows the wide one's left part
        { juce::Justification::centred, 150 },     // its middle part
        { juce::Justification::centredRight, 300 } // its right part
    };

    auto strip = [] (const char* name, juce::Justification justification, int width)
    {
        auto label = std::make_unique<juce::Label> (name, "Open Alnico 4x12 Vintage Thirty");
        label->setLookAndFeel (&CorvaneLookAndFeel::getInstance());
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
        label->setFont (UiResources::getFont (UiResources::regularTypeface, 20.0f));
        label->setJustificationType (justification);
        label->setMinimumHorizontalScale (0.85f);
        label->setBounds (0, 0, width, 24);
        return label;
    };

    // A letter's edge falls a hair's breadth apart at another offset: a level or two of coverage.
    auto alike = [] (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (std::abs ((int) a.getPixelAt (x, y).getAlpha() - (int) b.getPixelAt (x, y).getAlpha()) > 3)
                    return false;

        return true;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.justification.getFlags());
        auto narrow = strip ("Cab Label A", c.justification, 120);
        auto wide = strip ("Cab Label A", c.justification, 420);
        ASSERT_GT (wide->getFont().getStringWidth (wide->getText()), 120);
        ASSERT_LT (wide->getFont().getStringWidth (wide->getText()), 400);

        const auto shown = narrow->createComponentSnapshot (narrow->getLocalBounds());
        const auto whole = wide->createComponentSnapshot (wide->getLocalBounds());
        EXPECT_TRUE (alike (shown, whole.getClippedImage (shown.getBounds().translated (c.shift, 0))));

        // A label of any other name fits the same text into itself instead.
        auto other = strip ("Mic A label", c.justification, 120);
        EXPECT_FALSE (alike (other->createComponentSnapshot (other->getLocalBounds()), shown));

        for (auto* label : { narrow.get(), wide.get(), other.get() })
            label->setLookAndFeel (nullptr);
    }
}
