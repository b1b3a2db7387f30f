/*
 * Lights a set of LED images by comparing a displayed value with one dB threshold per segment.
 * setLevel and setLevelDb bring their input to whole dB of zero or below for usual input, then
 * pass it to applyPeak or applyReduction according to the meter type. Those move mLevel or
 * mReduction towards the input, and updateSegments shows or hides each LED from the result. Layout
 * is separate: setLayout only stores its values, so the segments move at the next setLedImage,
 * setScale or resize.
 */
#include "ui/CorvaneVUMeter.h"

#include "ui/UiScale.h"

#include <array>
#include <cmath>

namespace
{
    constexpr int numListedThresholds = 9;
    constexpr std::array<int, numListedThresholds> signalThresholds { 0, -3, -6, -9, -12, -15, -18, -24, -30 };
    // Used for segments with index 9 and up, which the table does not list.
    constexpr int signalThresholdBeyond = -36;
    constexpr std::array<int, numListedThresholds> reductionThresholds { -2, -4, -6, -8, -10, -12, -15, -18, -24 };
    constexpr int reductionThresholdBeyond = -30;
    // The last four entries are equal, so those segments light and go out together.
    constexpr std::array<int, numListedThresholds> coarseThresholds { 0, -6, -12, -18, -24, -36, -36, -36, -36 };
    constexpr int coarseThresholdBeyond = -36;

    constexpr int slowFallFromDb = -18;
    constexpr int slowFallStepDb = 3;
    constexpr int fastFallStepDb = 6;
    constexpr int slowRecoveryFromDb = -12;
    constexpr int slowRecoveryStepDb = 2;
    constexpr int fastRecoveryStepDb = 3;

    constexpr float signalFloorLinear = 0.01f;
    constexpr float reductionFloorLinear = 0.031f;
    constexpr int reductionFloorDb = -30;
}

CorvaneVUMeter::CorvaneVUMeter (int type, int numLeds)
    : mType (type),
      mNumLeds (juce::jmax (0, numLeds))
{
    // The slots start out null, and a segment stays null until setLedImage fills it; loops over
    // the LEDs must skip such slots.
    mLeds.resize ((size_t) mNumLeds);
    setBufferedToImage (true);
}

CorvaneVUMeter::~CorvaneVUMeter() = default;

juce::ImageComponent* CorvaneVUMeter::getLed (int index) const noexcept
{
    if (index < 0 || index >= mNumLeds)
        return nullptr;

    return mLeds[(size_t) index].get();
}

void CorvaneVUMeter::setLedImage (int index, const juce::Image& image)
{
    if (index < 0 || index >= mNumLeds)
        return;

    auto led = std::make_unique<juce::ImageComponent> ("LED " + juce::String (index));
    led->setImage (image);
    addChildComponent (*led);
    // Giving an index a second image deletes its earlier component, which also takes it out of the
    // parent.
    mLeds[(size_t) index] = std::move (led);
    // The bounds depend on the image size, so a new image needs a new layout.
    resized();
}

void CorvaneVUMeter::setLayout (int spacing, int orientation)
{
    mSpacing = spacing;
    mOrientation = orientation;
}

void CorvaneVUMeter::setFirstLedVisible (bool shouldBeVisible)
{
    mFirstLedAlwaysOn = shouldBeVisible;

    if (auto* led = getLed (0))
        led->setVisible (shouldBeVisible);
}

void CorvaneVUMeter::setBackgroundImage (const juce::Image& image)
{
    mBackground = image;
    repaint();
}

void CorvaneVUMeter::setScale (float scale)
{
    mScale = scale;
    resized();
}

int CorvaneVUMeter::getThreshold (int index) const noexcept
{
    if (index < 0 || index >= mNumLeds)
        return 0;

    // A type other than signal or reduction gets the coarse table.
    const auto& table = mType == signalMeter ? signalThresholds
                        : mType == reductionMeter ? reductionThresholds
                                                  : coarseThresholds;
    const int beyond = mType == signalMeter ? signalThresholdBeyond
                       : mType == reductionMeter ? reductionThresholdBeyond
                                                 : coarseThresholdBeyond;

    return index < numListedThresholds ? table[(size_t) index] : beyond;
}

//==============================================================================
int CorvaneVUMeter::signalLevelFromLinear (float x) noexcept
{
    if (x >= 1.0f)
        return 0;

    if (x <= signalFloorLinear)
        return floorLevelDb;

    // Rounds down, so a segment lights only once its threshold is really reached: 0.5 is about
    // -6.02 dB and becomes -7, which lights the -9 segment but not the -6 one.
    return (int) std::floor (20.0f * std::log10 (x));
}

int CorvaneVUMeter::reductionFromLinear (float x) noexcept
{
    if (x >= 1.0f)
        return 0;

    if (x < reductionFloorLinear)
        return reductionFloorDb;

    // The cast cuts towards zero instead: 0.5 becomes -6, so the reduction segments at -2, -4 and
    // -6 light.
    return (int) (20.0f * std::log10 (x));
}

void CorvaneVUMeter::setLevel (int value)
{
    // Callers pass positive numbers while the meter works with negative dB: 12 becomes -12 for
    // either kind.
    if (mType == reductionMeter)
        applyReduction (-value);
    else
        applyPeak (-value);
}

void CorvaneVUMeter::setLevelDb (float linearLevel)
{
    if (mType == reductionMeter)
        applyReduction (reductionFromLinear (linearLevel));
    else
        applyPeak (signalLevelFromLinear (linearLevel));
}

void CorvaneVUMeter::applyPeak (int levelDb)
{
    if (levelDb == mLevel)
        return;

    // A rise is taken over at once, a fall moves one step per call. The step is smaller near the
    // top: -18 goes to -21, but -21 goes to -27.
    if (levelDb > mLevel)
        mLevel = levelDb;
    else if (mLevel > floorLevelDb)
        mLevel -= mLevel >= slowFallFromDb ? slowFallStepDb : fastFallStepDb;

    updateSegments();
}

void CorvaneVUMeter::applyReduction (int reductionDb)
{
    if (reductionDb == mReduction)
        return;

    // More reduction means a lower number, so the directions are swapped here: a deeper value is
    // taken at once and recovery is stepped. From -15 the meter goes to -12 and then to -10.
    if (reductionDb < mReduction)
        mReduction = reductionDb;
    else if (mReduction < 0)
        // Recovery never overshoots into a positive reduction.
        mReduction = juce::jmin (0, mReduction + (mReduction >= slowRecoveryFromDb ? slowRecoveryStepDb
                                                                                  : fastRecoveryStepDb));

    updateSegments();
}

void CorvaneVUMeter::updateSegments()
{
    for (int i = 0; i < mNumLeds; ++i)
    {
        auto* led = mLeds[(size_t) i].get();

        if (led == nullptr)
            continue;

        // Segments light as reduction falls to their threshold, but as a level rises to it;
        // equality lights the segment in both cases.
        bool lit = mType == reductionMeter ? mReduction <= getThreshold (i)
                                           : mLevel >= getThreshold (i);

        // Applied on each update, or the threshold test would hide the segment again.
        if (i == 0 && mFirstLedAlwaysOn)
            lit = true;

        led->setVisible (lit);
    }
}

//==============================================================================
void CorvaneVUMeter::paint (juce::Graphics& g)
{
    if (mBackground.isValid())
        g.drawImageAt (mBackground, 0, 0);
}

void CorvaneVUMeter::resized()
{
    for (int i = 0; i < mNumLeds; ++i)
    {
        auto* led = mLeds[(size_t) i].get();

        if (led == nullptr)
            continue;

        const auto image = led->getImage();
        const int w = scaleCoordinate (image.getWidth(), mScale);
        const int h = scaleCoordinate (image.getHeight(), mScale);

        // Segment 0 sits at the right end: with 4 segments spaced by 10, it starts at 30 and
        // segment 3 at 0, before scaling. The whole offset is scaled rather than the spacing, so
        // rounding does not add up along the row.
        if (mOrientation == 1 || mOrientation == 3)
            led->setBounds (scaleCoordinate ((mNumLeds - 1 - i) * mSpacing, mScale), 0, w, h);
        else if (mOrientation == 2)
            led->setBounds (scaleCoordinate (i * mSpacing, mScale), 0, w, h);
        else
            led->setBounds (0, scaleCoordinate (i * mSpacing, mScale), w, h);
    }
}
