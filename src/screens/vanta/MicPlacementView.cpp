/*
 * Paints a cabinet with a microphone on it and turns mouse positions into microphone placement.
 * Position and distance are kept as fractions from 0 to 1 of the room the microphone has to
 * travel, so they hold at any view size. getMicArea turns the fractions into pixels and moveMicTo
 * does the reverse. The percent setters do not call onMicMoved, so an editor can push values in
 * without hearing them back. A timer runs only while the alternate picture fades.
 */
#include "screens/vanta/MicPlacementView.h"

#include "screens/vanta/VantaPictures.h"
#include "ui/EmbeddedArt.h"

namespace
{
    constexpr int fadeTickMs = 20;
    constexpr float micSize = 60.0f;
}

MicPlacementView::MicPlacementView()
{
    setOpaque (false);
}

MicPlacementView::~MicPlacementView()
{
    stopTimer();
}

void MicPlacementView::setDistancePercent (int percent)
{
    // Limited before dividing: 130 gives 1.0 and 45 gives 0.45. A drag can leave a fraction
    // between whole percents, which the next call replaces.
    const float value = (float) juce::jlimit (0, 100, percent) / 100.0f;

    if (value != mDistance)
    {
        mDistance = value;
        repaint();
    }
}

void MicPlacementView::setPositionPercent (int percent)
{
    const float value = (float) juce::jlimit (0, 100, percent) / 100.0f;

    if (value != mPosition)
    {
        mPosition = value;
        repaint();
    }
}

void MicPlacementView::setBackView (bool back)
{
    if (back != mBackView)
    {
        mBackView = back;
        repaint();
    }
}

void MicPlacementView::setMicImageIndex (int kind)
{
    // Kept within 0..3 because paint uses it directly as an index into the microphone pictures.
    kind = juce::jlimit (0, 3, kind);

    if (kind != mMicKind)
    {
        mMicKind = kind;
        repaint();
    }
}

void MicPlacementView::setAlternateMicImage (const juce::Image& image)
{
    mAlternate = image;

    if (mAlternateShown)
        repaint();
}

void MicPlacementView::setAlternateMicShown (bool shown)
{
    if (shown == mAlternateShown)
        return;

    // The fade goes on from its present level, so switching back halfway reverses it without a
    // jump.
    mAlternateShown = shown;
    startTimer (fadeTickMs);
}

void MicPlacementView::setCabinetPictures (const juce::Image& front, const juce::Image& back)
{
    mFront = front;
    mBack = back;
    repaint();
}

void MicPlacementView::timerCallback()
{
    // Each tick moves the fade by 20 / 200 = 0.1, about ten ticks in all. The limit makes it land
    // exactly on 0 or 1, which the equality test below needs to stop the timer.
    const float step = (float) fadeTickMs / (float) fadeMs;
    mFade = juce::jlimit (0.0f, 1.0f, mFade + (mAlternateShown ? step : -step));

    if (mFade == (mAlternateShown ? 1.0f : 0.0f))
        stopTimer();

    repaint();
}

juce::Rectangle<float> MicPlacementView::getMicArea() const
{
    // The distance moves the microphone down the picture, the centre across it.
    const auto bounds = getLocalBounds().toFloat();
    // The microphone's own size is taken off the travel: in a view 360 wide at scale 1, position
    // 0.5 gives x = (360 - 60) * 0.5 = 150.
    const float size = micSize * mScale;
    const float x = bounds.getX() + (bounds.getWidth() - size) * mPosition;
    const float y = bounds.getY() + (bounds.getHeight() - size) * mDistance;
    return { x, y, size, size };
}

void MicPlacementView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    auto cabinet = mBackView ? mBack : mFront;

    if (! cabinet.isValid())
        cabinet = EmbeddedArt::findImage (mBackView ? "cabimgdefault_b_png" : "cabimgdefault_png");

    if (cabinet.isValid())
        g.drawImage (cabinet, bounds, juce::RectanglePlacement::centred);

    if (const auto mic = EmbeddedArt::findImage (VantaPictures::micPictures[mMicKind]); mic.isValid())
        g.drawImage (mic, getMicArea(), juce::RectanglePlacement::centred);

    // Drawn last, so at full fade it lies over both cabinet and microphone, and its opacity does
    // not touch them.
    if (mFade > 0.0f && mAlternate.isValid())
    {
        g.setOpacity (mFade);
        g.drawImage (mAlternate, bounds, juce::RectanglePlacement::stretchToFit);
    }
}

void MicPlacementView::moveMicTo (juce::Point<float> where)
{
    // Half the size is subtracted so the microphone's centre goes under the pointer: x = 180 in a
    // width of 360 gives (180 - 30) / 300 = 0.5. The minimum of 1 avoids dividing by zero when the
    // view is no larger than the microphone.
    const float size = micSize * mScale;
    const float w = juce::jmax (1.0f, (float) getWidth() - size);
    const float h = juce::jmax (1.0f, (float) getHeight() - size);
    mPosition = juce::jlimit (0.0f, 1.0f, (where.x - size / 2.0f) / w);
    mDistance = juce::jlimit (0.0f, 1.0f, (where.y - size / 2.0f) / h);
    repaint();

    // Called after both fractions are stored, so the listener reads the new place.
    if (onMicMoved)
        onMicMoved (*this);
}

void MicPlacementView::mouseDown (const juce::MouseEvent& e)
{
    moveMicTo (e.position);
}

void MicPlacementView::mouseDrag (const juce::MouseEvent& e)
{
    moveMicTo (e.position);
}
