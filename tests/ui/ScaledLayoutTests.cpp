/*
 * Checks how unscaled layout numbers become pixels, for the editor's layout helpers and for
 * widgets that scale themselves. Expected values are worked out by hand, mostly at scales where
 * products end in .5, because whole coordinates round halves to the even neighbour while font
 * heights keep their fraction. The scale comes from the editor's mScale for the helpers and from
 * the look and feel singleton for widgets without a controller. That singleton outlives a test, so
 * a changed scale has to be put back. The knob tests check which frame or strip a value picks.
 */
#include "ui/BackgroundSlider.h"
#include "ui/CorvaneImagesButton.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/CorvaneRotaryVuMeter.h"
#include "ui/CorvaneVUMeter.h"
#include "ui/PowerAmpSlider.h"
#include "ui/ResizableEditor.h"

#include <gtest/gtest.h>

namespace
{
    struct ScaleCase
    {
        float scale;
        juce::Rectangle<int> unscaled;
        juce::Rectangle<int> expected;
    };

    class ScaledLayout : public ::testing::TestWithParam<ScaleCase>
    {
    };

    /** Sets the scale that widgets without a controller read, and puts it back. */
    struct ScopedGuiScale
    {
        // The old scale is saved in the initializer list, before the body overwrites it. An
        // instance has to be created ahead of the widget it is meant for and outlive its painting.
        explicit ScopedGuiScale (float scale) : previous (CorvaneLookAndFeel::getInstance().uiScale)
        {
            CorvaneLookAndFeel::getInstance().uiScale = scale;
        }

        ~ScopedGuiScale() { CorvaneLookAndFeel::getInstance().uiScale = previous; }

        float previous;
    };
}

// Runs once for each ScaleCase below. The scale is written straight into the editor, so no window
// or controller is involved.
TEST_P (ScaledLayout, CoordinatesRoundHalvesToEven)
{
    const auto& c = GetParam();
    ResizableEditor editor;
    editor.mScale = c.scale;

    juce::Component component;
    editor.setComponentBoundsScaled (&component, c.unscaled);
    EXPECT_EQ (component.getBounds(), c.expected);
}

INSTANTIATE_TEST_SUITE_P (ThreeScales, ScaledLayout, ::testing::Values (
    ScaleCase { 1.0f, { 10, 14, 5, 7 }, { 10, 14, 5, 7 } },
    ScaleCase { 0.75f, { 10, 14, 6, 2 }, { 8, 10, 4, 2 } },     // 7.5 -> 8, 10.5 -> 10, 4.5 -> 4, 1.5 -> 2
    ScaleCase { 0.5f, { 5, 7, 82, 222 }, { 2, 4, 41, 111 } },   // 2.5 -> 2, 3.5 -> 4
    ScaleCase { 0.75f, { 82, 82, 180, 222 }, { 62, 62, 135, 166 } }));   // 61.5 -> 62, 166.5 -> 166

TEST (ResizableEditorFonts, HeightsKeepTheirFraction)
{
    ResizableEditor editor;
    editor.mScale = 0.75f;

    juce::Label label;
    editor.setLabelBoundsScaled (&label, 10, 10, 100, 20, 15);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 11.25f);

    juce::TextEditor text;
    text.setText ("abc");
    // Only the width of this picture matters here: it sets the scroll bar's thickness, 30 x 0.75 =
    // 22.5, rounded to 22.
    juce::Image bar (juce::Image::ARGB, 30, 10, true);
    editor.setTextEditorBoundsScaled (&text, 0, 0, 100, 40, 15, &bar);
    EXPECT_FLOAT_EQ (text.getFont().getHeight(), 11.25f);
    auto* viewport = dynamic_cast<juce::Viewport*> (text.getChildComponent (0));
    ASSERT_NE (viewport, nullptr);
    EXPECT_EQ (viewport->getScrollBarThickness(), 22);
}

// Layout may run before components or pictures exist. A null component is skipped, and a button
// without pictures keeps its old bounds, as its size would have to come from them.
TEST (ResizableEditorFonts, NothingHappensWithoutAComponentOrAPicture)
{
    ResizableEditor editor;
    editor.mScale = 0.5f;
    editor.setBoundsScaled (nullptr, 1, 2, 3, 4);
    editor.setLabelBoundsScaled (nullptr, 1, 2, 3, 4, 5);
    editor.setZoomedImageBounds (nullptr, 1, 2, 1.0f);

    juce::DrawableButton drawable ("No images", juce::DrawableButton::ImageFitted);
    drawable.setBounds (1, 2, 3, 4);
    editor.setZoomedImageBounds (&drawable, 50, 50, 1.0f);
    EXPECT_EQ (drawable.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));

    CorvaneImagesButton states ("States");
    states.setBounds (1, 2, 3, 4);
    editor.setImagesButtonBounds (&states, 50, 50);
    EXPECT_EQ (states.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));

    // With a 60 x 30 picture there is a size to work with: at scale 0.5 the position 50, 50
    // becomes 25, 25 and the size 30 x 15.
    states.setStateImages (0, juce::Image (juce::Image::ARGB, 60, 30, true), {}, {});
    editor.setImagesButtonBounds (&states, 50, 50);
    EXPECT_EQ (states.getBounds(), juce::Rectangle<int> (25, 25, 30, 15));
}

// Bounds must be computed from the unscaled numbers, not from what the component has now. The
// first pass at 0.5 rounds 101 to 50 and loses a half; building on that would give 75 at 0.75,
// where 75.75 gives 76.
TEST (ResizableEditorFonts, LayingOutAgainAfterAScaleChangeMatchesOneLayout)
{
    ResizableEditor editor;
    juce::Component once, twice;

    editor.mScale = 0.5f;
    editor.setBoundsScaled (&twice, 101, 33, 57, 19);
    editor.mScale = 0.75f;
    editor.setBoundsScaled (&twice, 101, 33, 57, 19);
    editor.setBoundsScaled (&once, 101, 33, 57, 19);

    EXPECT_EQ (twice.getBounds(), once.getBounds());
}

TEST (ScaledWidgets, MeterSegmentsAreLaidOutAtTheMetersScale)
{
    struct Case { float scale; int orientation; int index; juce::Rectangle<int> expected; };
    const Case cases[] = {
        { 1.0f, 0, 3, { 0, 60, 30, 15 } },
        { 0.75f, 0, 3, { 0, 45, 22, 11 } },      // 22.5 -> 22, 11.25 -> 11
        { 0.5f, 2, 1, { 10, 0, 15, 8 } },       // 7.5 -> 8
        { 0.75f, 3, 0, { 155, 0, 22, 11 } },    // segment 0 at the right: 9 x 23 x 0.75 = 155.25
    };

    for (const auto& c : cases)
    {
        CorvaneVUMeter meter (CorvaneVUMeter::signalMeter, 10);

        for (int i = 0; i < 10; ++i)
            meter.setLedImage (i, juce::Image (juce::Image::ARGB, 30, 15, true));

        // Spacing and pictures are given unscaled and the scale follows afterwards, so the
        // segments have to be laid out again when it arrives. Segment 3 at spacing 20 lies at 60,
        // or at 45 for a scale of 0.75.
        meter.setLayout (c.orientation == 3 ? 23 : 20, c.orientation);
        ResizableEditor editor;
        editor.mScale = c.scale;
        editor.setChildScaleAndBounds (&meter, 0, 0, 300, 300);

        ASSERT_NE (meter.getLed (c.index), nullptr);
        EXPECT_EQ (meter.getLed (c.index)->getBounds(), c.expected) << c.scale << " " << c.orientation;
    }
}

TEST (ScaledWidgets, FilmstripKnobsPickTheirFrames)
{
    BackgroundSlider knob ("Distance Slider");
    knob.setFilmstrip (juce::Image (juce::Image::ARGB, 100, 45 * 100, true), 45, true);
    knob.setOverlayFilmstrip (juce::Image (juce::Image::ARGB, 100, 45 * 100, true), 45, true, true);
    knob.setValue (10.0, juce::dontSendNotification);

    EXPECT_EQ (knob.getKnobFrame(), 10);
    // The overlay strip runs backwards here: the last of 45 frames is 44, and 44 - 10 = 34.
    EXPECT_EQ (knob.getOverlayFrame(), 34);

    struct Case { double value; int knobFrame; int overlayFrame; };
    // The 16 overlay frames cover the 31 values in half steps: 30 gives 15, and 1 gives 0.5, which
    // is taken up to frame 1.
    const Case cases[] = { { 30.0, 30, 15 }, { 1.0, 1, 1 }, { 0.0, 0, 0 } };

    PowerAmpSlider power ("Power Amp Slider");
    power.setFilmstrip (juce::Image (juce::Image::ARGB, 80, 31 * 80, true), 31, 0, 0);
    power.setOverlayFilmstrip (juce::Image (juce::Image::ARGB, 80, 16 * 80, true), 16, 0, 0);

    for (const auto& c : cases)
    {
        power.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (power.getKnobFrame(), c.knobFrame) << c.value;
        EXPECT_EQ (power.getOverlayFrame(), c.overlayFrame) << c.value;
    }
}

// The level picks one of five strips: 0.5 and 0.625 share strip 2, full level shows the last one,
// 4, and level 0 shows none, reported as -1.
TEST (ScaledWidgets, PowerAmpLevelPicksAStripOnlyWhileOn)
{
    PowerAmpSlider power ("Power Amp Slider");
    power.setFilmstrip (juce::Image (juce::Image::ARGB, 80, 31 * 80, true), 31, 0, 0);
    std::array<juce::Image, 5> levels;

    for (auto& level : levels)
        level = juce::Image (juce::Image::ARGB, 80, 15 * 80, true);

    power.setLevelImages (5, levels.data(), 15, 0, 0);
    power.setValue (10.0, juce::dontSendNotification);

    struct Case { float level; int index; };

    for (const auto& c : { Case { 0.5f, 2 }, Case { 0.625f, 2 }, Case { 1.0f, 4 }, Case { 0.0f, -1 } })
    {
        power.setLevel (c.level);
        EXPECT_EQ (power.getLevelIndex(), c.index) << c.level;
    }

    power.setLevel (1.0f);
    power.setValue (0.0, juce::dontSendNotification);
    // The level is set again after the knob went to 0, so that the index is worked out with the
    // new value: off wins over a full level.
    power.setLevel (1.0f);
    EXPECT_EQ (power.getLevelIndex(), -1);
}

TEST (ScaledWidgets, FilmstripFramesAreDrawnAtTheScale)
{
    struct Case { float scale; int drawnWidth; };

    for (const auto& c : { Case { 1.0f, 100 }, Case { 0.75f, 75 }, Case { 0.5f, 50 } })
    {
        ScopedGuiScale scale (c.scale);
        juce::Image strip (juce::Image::ARGB, 100, 45 * 100, true);
        strip.clear (strip.getBounds(), juce::Colours::white);

        BackgroundSlider knob ("Tone Slider");
        knob.setFilmstrip (strip, 45, true);
        knob.setBounds (0, 0, 120, 120);

        // The strip is opaque white and the knob is wider than a frame, so alpha tells where the
        // frame ends. Sampling two pixels to either side of the edge, 73 and 77 at scale 0.75,
        // leaves room for smoothing.
        const auto snapshot = knob.createComponentSnapshot (knob.getLocalBounds());
        EXPECT_GT (snapshot.getPixelAt (c.drawnWidth - 2, 10).getAlpha(), 0) << c.scale;
        EXPECT_EQ (snapshot.getPixelAt (c.drawnWidth + 2, 10).getAlpha(), 0) << c.scale;
    }
}

TEST (ScaledWidgets, ClipLedOfTheNeedleMeterFollowsTheScale)
{
    struct Case { float scale; juce::Rectangle<int> expected; };

    // The LED sits at 134, 55 unscaled. At 0.75 that is 100.5 and 41.25, giving 100 and 41, and
    // its height of 7.5 becomes 8.
    for (const auto& c : { Case { 1.0f, { 134, 55, 20, 10 } }, Case { 0.75f, { 100, 41, 15, 8 } },
                           Case { 0.5f, { 67, 28, 10, 5 } } })
    {
        ScopedGuiScale scale (c.scale);
        CorvaneRotaryVuMeter meter ("Output Vu Meter");
        meter.setClipLedImage (juce::Image (juce::Image::ARGB, 20, 10, true));
        EXPECT_EQ (meter.getClipLed().getBounds(), c.expected) << c.scale;
    }
}
