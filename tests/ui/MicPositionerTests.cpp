/*
 * Checks where a microphone can stand in front of a cabinet picture and which microphone is shown
 * there. The allowed area is a trapezoid with an upright right edge and a slanted left one.
 * Position runs from 0 at the right to 1 at the left, and distance from 0 at the top to 1 at the
 * bottom, so the width that position covers depends on the distance. Nothing is drawn until a
 * scale is set, which Placed does for the tests that need a laid out component. The last test
 * takes the microphone kind from the controller's table instead of the cabinet.
 */
#include <gtest/gtest.h>

#include "device/MainTraitement.h"
#include "files/CabinetPackage.h"
#include "support/TestDataDir.h"
#include "ui/MicPositioner.h"
#include "ui/ResizableEditor.h"

#include <vector>

namespace
{
    // Builds a left button event in the target's own coordinates. The press position equals the
    // current one, so the event reports no drag distance; only its position tells the handlers
    // where the mouse is.
    juce::MouseEvent mouseAt (juce::Component& target, juce::Point<int> position)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, position.toFloat(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, position.toFloat(), now, 1, false);
    }

    // Recorders share one log by reference, so the log shows the order between listeners and has
    // to outlive them.
    struct Recorder : public MicPositioner::Listener
    {
        Recorder (std::vector<int>& log, int id) : calls (log), tag (id) {}
        void micPositionChanged (MicPositioner*) override { calls.push_back (tag); }
        std::vector<int>& calls;
        int tag;
    };

    /** A positioner laid out by a screen at a scale, showing a cabinet without a package. */
    struct Placed : private ResizableEditor
    {
        explicit Placed (float scale)
        {
            // The scale has to be in place before setMicPositionerBounds, which turns the 523 x
            // 405 layout into real pixels, 392 wide at 0.75.
            mScale = scale;
            CabinetRecord record;
            record.name = "No Package Here";
            positioner.loadCabinet (record);
            setMicPositionerBounds (&positioner, 0, 0, 523, 405);
        }

        MicPositioner positioner;
    };
}

TEST (MicPositionerTest, DragAreaAtEachScale)
{
    // Default geometry: r = 76 / 208 x 1.6, D = 265 r - 30 - 200 r = 8.
    struct Case { float scale; int right, topLeft, bottomLeft, top, bottom; };
    // Columns follow the scale, but rows do not shrink in proportion: the right edge is 356 x
    // scale, while the top fits 260 x scale + 20 and the bottom 328 x scale + 40. At 0.5 that
    // gives 178, 150 and 204.
    const Case cases[] = {
        { 1.0f,  356, 302, 70, 280, 368 },
        { 0.75f, 267, 226, 52, 215, 286 },
        { 0.5f,  178, 151, 35, 150, 204 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        Placed placed (c.scale);
        const auto& p = placed.positioner;
        EXPECT_EQ (p.mScale, c.scale);
        EXPECT_EQ (p.mDragRight, c.right);
        EXPECT_EQ (p.mDragTopLeft, c.topLeft);
        EXPECT_EQ (p.mDragBottomLeft, c.bottomLeft);
        EXPECT_EQ (p.mDragTop, c.top);
        EXPECT_EQ (p.mDragBottom, c.bottom);
        EXPECT_EQ (p.getWidth(), juce::roundToInt (523.0f * c.scale));
        // At position and distance 0 the microphone sits at the top right corner.
        EXPECT_EQ (p.mMicX, c.right);
        EXPECT_EQ (p.mMicY, c.top);
        EXPECT_TRUE (p.getCompositeImage().isValid());
    }
}

TEST (MicPositionerTest, CabinetWithoutPackageTakesTheDefaults)
{
    TestDataDir dir;
    const auto previous = gCabinetFolder;
    gCabinetFolder = dir.getFolder();

    // Placed loads its cabinet in the constructor, so the folder has to be switched before this
    // line.
    Placed missing (1.0f);
    EXPECT_EQ (missing.positioner.getCabinet().geometry, MicPositioner::defaultGeometry);
    EXPECT_FALSE (missing.positioner.getCabinet().pictureF.isEmpty());
    EXPECT_TRUE (missing.positioner.getThumbnailImage().isValid());

    // A package without geometry gives zeros, which are drawn with the defaults.
    juce::XmlElement root ("Cab");
    const auto bytes = CabinetPackage::compress (root);
    dir.getFolder().getChildFile ("Bare.vkcab").replaceWithData (bytes.getData(), bytes.getSize());
    MicPositioner bare;
    bare.mScale = 1.0f;
    bare.setBounds (0, 0, 523, 405);
    CabinetRecord record;
    record.name = "Bare";
    bare.loadCabinet (record);
    // The zeros stay in the loaded cabinet; the defaults are used only for the layout, whose top
    // is again 280.
    EXPECT_EQ (bare.getCabinet().geometry, (std::array<int, 7> {}));
    EXPECT_EQ (bare.mDragTop, 280);

    // The checks above are EXPECTs, which do not return early, so the global folder is restored
    // even after a failure. An ASSERT would skip this.
    gCabinetFolder = previous;
}

TEST (MicPositionerTest, DragsStopAtTheTrapezoidAndTellListenersLastFirst)
{
    Placed placed (1.0f);
    auto& p = placed.positioner;
    std::vector<int> calls;
    Recorder first (calls, 1), second (calls, 2);
    p.addListener (&first);
    p.addListener (&second);
    // The repeated and the null registration must have no effect: the first drag calls each
    // listener once, and the press itself calls none.
    p.addListener (&second);
    p.addListener (nullptr);

    // Press on the microphone, then drag far down and left: the bottom left corner.
    p.mouseDown (mouseAt (p, { p.mMicX, p.mMicY }));
    ASSERT_TRUE (p.mDragging);
    p.mouseDrag (mouseAt (p, { -500, 2000 }));
    EXPECT_EQ (p.mMicY, p.mDragBottom);
    EXPECT_EQ (p.mMicX, p.mDragBottomLeft);
    EXPECT_FLOAT_EQ (p.mPosition, 1.0f);
    EXPECT_FLOAT_EQ (p.mDistance, 1.0f);
    EXPECT_EQ (calls, (std::vector<int> { 2, 1 }));

    // Far up and right: the top right corner.
    p.mouseDrag (mouseAt (p, { 2000, -500 }));
    EXPECT_FLOAT_EQ (p.mPosition, 0.0f);
    EXPECT_FLOAT_EQ (p.mDistance, 0.0f);

    // At the top the left limit is the slanted edge's top end.
    p.mouseDrag (mouseAt (p, { -500, -500 }));
    EXPECT_EQ (p.mMicX, p.mDragTopLeft);
    EXPECT_FLOAT_EQ (p.mPosition, 1.0f);
    p.mouseUp (mouseAt (p, { 0, 0 }));
    EXPECT_FALSE (p.mDragging);

    // A press far from the microphone does not drag.
    p.mouseDown (mouseAt (p, { p.mMicX + 300, p.mMicY - 300 }));
    EXPECT_FALSE (p.mDragging);
    // The recorders are destroyed before the positioner, which was declared first, so they are
    // taken off while they still exist.
    p.removeListener (&first);
    p.removeListener (&second);
}

TEST (MicPositionerTest, PercentValuesAreClampedAndQuiet)
{
    Placed placed (1.0f);
    auto& p = placed.positioner;
    std::vector<int> calls;
    Recorder listener (calls, 1);
    p.addListener (&listener);

    struct Case { int position, distance; float expectedPosition, expectedDistance; };
    const Case cases[] = { { 150, -20, 1.0f, 0.0f }, { -5, 300, 0.0f, 1.0f }, { 50, 25, 0.5f, 0.25f } };

    for (const auto& c : cases)
    {
        p.setPositionPercent (c.position);
        p.setDistancePercent (c.distance);
        EXPECT_FLOAT_EQ (p.mPosition, c.expectedPosition);
        EXPECT_FLOAT_EQ (p.mDistance, c.expectedDistance);
    }

    // Position 0.5 at distance 0.25: dy = 22 rows down, row width rnd(232 x 22 / 88 + 54) = 112.
    EXPECT_EQ (p.mMicY, 280 + 22);
    EXPECT_EQ (p.mMicX, 356 - 56);
    EXPECT_TRUE (calls.empty());
    p.removeListener (&listener);
}

TEST (MicPositionerTest, NothingIsDrawnBeforeAScale)
{
    MicPositioner p;
    p.setBounds (0, 0, 100, 100);
    CabinetRecord record;
    record.name = "Cab";
    p.loadCabinet (record);

    const auto& image = p.getCompositeImage();
    // The image must exist, or the sampling loops below would have no pixels to check.
    ASSERT_TRUE (image.isValid());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            ASSERT_EQ (pixels.getPixelColour (x, y).getAlpha(), 0);
}

TEST (MicPositionerTest, DynamicMicrophoneTurnsWithThePosition)
{
    Placed placed (1.0f);
    auto& p = placed.positioner;
    EXPECT_EQ (p.mMicKind, 1);

    p.setPositionPercent (100);
    p.updateLayout();
    const auto turned = p.mMicTransform;
    EXPECT_NE (turned.mat01, 0.0f);

    // Kind 0 stays upright although the position is still at 100 percent. The transform has to be
    // worked out again by this call alone.
    p.setMicImageIndex (0);
    EXPECT_EQ (p.mMicKind, 0);
    EXPECT_FLOAT_EQ (p.mMicTransform.mat01, 0.0f);
}

#include "support/ControllerFixture.h"

namespace
{
    class MicPositionerSlotTest : public ControllerFixture {};
}

// The table is indexed by instance and then slot, while the cases and selectCabinetSlot take the
// slot first. The entry with both texts empty does not count, so its 2 is ignored and kind 1 is
// used. The preview entry lacks only its second text and does count, with 9 limited to 3.
TEST_F (MicPositionerSlotTest, SlotTableGivesTheMicrophoneKind)
{
    auto& controller = buildController();
    controller.mMicrophoneTable.at (1, 3) = { "Ribbon 121", "Ribbon 121", 2 };  // instance B, slot 3
    controller.mMicrophoneTable.at (0, 5) = { "", "", 2 };                      // instance A, slot 5
    controller.mMicrophoneTable.at (2, 1) = { "Big Condenser", "", 9 };         // preview; above 3: the last kind

    Placed placed (1.0f);
    auto& p = placed.positioner;

    struct Case { int slot, instance, kind; };
    const Case cases[] = { { 3, 1, 2 }, { 5, 0, 1 }, { 1, 2, 3 } };

    for (const auto& c : cases)
    {
        p.selectCabinetSlot (c.slot, c.instance);
        EXPECT_EQ (p.mMicKind, c.kind) << c.slot << "/" << c.instance;
        EXPECT_EQ (p.mSlot, c.slot);
        EXPECT_EQ (p.mInstance, c.instance);
    }
}
