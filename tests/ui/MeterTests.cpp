/*
 * Feeds short series of levels to the LED meter and the needle meter and compares what they show
 * after each call. Movement advances per setLevel call, not by time, so the tests need no timer,
 * and the number and order of calls decide the result. The LED signal meter takes levels as
 * positive amounts below zero: 10 is shown as -10.
 */
#include "ui/CorvaneRotaryVuMeter.h"
#include "ui/CorvaneVUMeter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    std::unique_ptr<CorvaneVUMeter> makeMeter (int type)
    {
        auto meter = std::make_unique<CorvaneVUMeter> (type, 10);

        for (int i = 0; i < 10; ++i)
            meter->setLedImage (i, juce::Image (juce::Image::ARGB, 10, 10, true));

        return meter;
    }

    std::vector<bool> litSegments (const CorvaneVUMeter& meter)
    {
        std::vector<bool> lit;

        for (int i = 0; i < 10; ++i)
            lit.push_back (meter.getLed (i)->isVisible());

        return lit;
    }
}

// In the first row the display is at -10 and the input -11 is lower, so it drops a whole step of 3
// to -13; the next -11 is higher and is taken at once. In the second row the steps are 3 down to
// -21 and then 6, giving -27.
TEST (CorvaneVUMeter, PeakRisesAtOnceAndFallsInSteps)
{
    struct Case { int start; std::vector<int> inputs; std::vector<int> shown; };
    const Case cases[] = {
        { 10, { 11, 11 }, { -13, -11 } },                 // falls past the input, rises back
        { 0, { 40, 40, 40, 40, 40, 40, 40, 40 }, { -3, -6, -9, -12, -15, -18, -21, -27 } },
        { 39, { 50, 50 }, { -45, -45 } },                 // from -39 one fast step, then it stays
    };

    for (const auto& c : cases)
    {
        auto meter = makeMeter (CorvaneVUMeter::signalMeter);
        meter->setLevel (c.start);
        ASSERT_EQ (meter->getDisplayedLevel(), -c.start);

        std::vector<int> shown;

        for (const int input : c.inputs)
        {
            meter->setLevel (input);
            shown.push_back (meter->getDisplayedLevel());
        }

        EXPECT_EQ (shown, c.shown) << "from " << c.start;
    }
}

// Recovery takes 3 per call up to -11 and 2 per call from there. The ninth call would go from -1
// to 1 and is held at 0.
TEST (CorvaneVUMeter, ReductionDeepensAtOnceAndRecoversInSteps)
{
    auto meter = makeMeter (CorvaneVUMeter::reductionMeter);
    meter->setLevel (20);
    ASSERT_EQ (meter->getDisplayedReduction(), -20);

    std::vector<int> shown;

    for (int i = 0; i < 8; ++i)
    {
        meter->setLevel (0);
        shown.push_back (meter->getDisplayedReduction());
    }

    EXPECT_EQ (shown, (std::vector<int> { -17, -14, -11, -9, -7, -5, -3, -1 }));

    meter->setLevel (0);
    EXPECT_EQ (meter->getDisplayedReduction(), 0);   // never above 0
    meter->setLevel (0);
    EXPECT_EQ (meter->getDisplayedReduction(), 0);
}

// Level 9 lights segments 3 to 9 on the signal meter but 0 to 3 on the reduction meter: the two
// fill from opposite ends.
TEST (CorvaneVUMeter, SegmentsLightByThreshold)
{
    auto signal = makeMeter (CorvaneVUMeter::signalMeter);
    signal->setLevel (9);
    EXPECT_EQ (litSegments (*signal),
               (std::vector<bool> { false, false, false, true, true, true, true, true, true, true }));

    auto reduction = makeMeter (CorvaneVUMeter::reductionMeter);
    reduction->setLevel (9);
    EXPECT_EQ (litSegments (*reduction),
               (std::vector<bool> { true, true, true, true, false, false, false, false, false, false }));
}

TEST (CorvaneVUMeter, TheSameLevelTouchesNoSegment)
{
    auto meter = makeMeter (CorvaneVUMeter::signalMeter);
    meter->setLevel (3);
    ASSERT_TRUE (meter->getLed (3)->isVisible());

    meter->setFirstLedVisible (false);
    // Hidden by hand as a marker: if the repeated level set the segments again, this one would
    // come back.
    meter->getLed (3)->setVisible (false);
    meter->setLevel (3);

    EXPECT_FALSE (meter->getLed (3)->isVisible());

    meter->setFirstLedVisible (true);
    meter->setLevel (40);
    EXPECT_TRUE (meter->getLed (0)->isVisible());
}

// 0.5 is -6.02 dB: the signal side rounds down to -7, the reduction side gives -6. Zero has no
// logarithm and takes the lower limits, -40 and -30.
TEST (CorvaneVUMeter, LinearLevelsBecomeDecibels)
{
    struct Case { float linear; int signal; int reduction; };
    const Case cases[] = {
        { 1.0f, 0, 0 },
        { 0.5f, -7, -6 },
        { 0.01f, -40, -30 },
        { 0.0101f, -40, -30 },
        { 0.031f, -31, -30 },
        { 0.0f, -40, -30 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (CorvaneVUMeter::signalLevelFromLinear (c.linear), c.signal) << c.linear;
        EXPECT_EQ (CorvaneVUMeter::reductionFromLinear (c.linear), c.reduction) << c.linear;
    }
}

TEST (CorvaneRotaryVuMeter, NeedleJumpsUpAndFallsByTheFallStep)
{
    CorvaneRotaryVuMeter meter ("Output Vu Meter");
    meter.setRange (0.1f, 1.0f, 2, 1);
    meter.setNeedleImage (juce::Image (juce::Image::ARGB, 20, 50 * 10, true), 50);

    meter.setLevel (1.0f);
    EXPECT_EQ (meter.getFrame(), 49);

    std::vector<int> frames;

    for (int i = 0; i < 3; ++i)
    {
        meter.setLevel (0.0f);
        frames.push_back (meter.getFrame());
    }

    EXPECT_EQ (frames, (std::vector<int> { 47, 45, 43 }));

    // Frame 24 lies below the 43 now shown, so the needle takes just its next step of 2, to 41.
    meter.setLevel (0.55f);   // 0.5 of the range: frame 24.5 -> 24
    EXPECT_EQ (meter.getFrame(), 41);
}

// With a smoothing of 4 the way to frame 40 is covered in steps of 40 / 4 = 10. The first shows at
// the fourth call and the needle arrives at the seventh.
TEST (CorvaneRotaryVuMeter, SmoothingSpreadsTheMoveOverCalls)
{
    CorvaneRotaryVuMeter meter ("Output Vu Meter");
    meter.setRange (0.0f, 1.0f, 1, 4);
    meter.setNeedleImage (juce::Image (juce::Image::ARGB, 20, 41 * 10, true), 41);

    std::vector<int> frames;

    for (int i = 0; i < 8; ++i)
    {
        meter.setLevel (1.0f);
        frames.push_back (meter.getFrame());
    }

    EXPECT_EQ (frames, (std::vector<int> { 0, 0, 0, 10, 20, 30, 40, 40 }));
}

TEST (CorvaneRotaryVuMeter, ClipLedFollowsTheOwnersStateAtEachCall)
{
    CorvaneRotaryVuMeter meter ("Output Vu Meter");
    // This only stores the state; the LED changes at the next setLevel.
    meter.setClipShown (true);
    EXPECT_FALSE (meter.getClipLed().isVisible());
    meter.setLevel (0.0f);
    EXPECT_TRUE (meter.getClipLed().isVisible());
}
