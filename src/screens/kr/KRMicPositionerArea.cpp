/*
 * Draws a speaker with a microphone in front of it and lets the user drag the microphone. Position
 * and distance are kept as whole percentages, which paint turns into a place and size and
 * mouseDrag works out from the pointer. Both rely on speakerArea and the same 0.4 factor, so a
 * change to one must be made in the other. The setters repaint without calling onMove, so setting
 * values from outside is not reported back.
 */
#include "screens/kr/KRMicPositionerArea.h"

KRMicPositionerArea::KRMicPositionerArea()
{
    setName ("MicPositioner");
    setOpaque (false);
}

void KRMicPositionerArea::setDistancePercent (int percent)
{
    distance = juce::jlimit (0, 100, percent);
    repaint();
}

void KRMicPositionerArea::setPositionPercent (int percent)
{
    position = juce::jlimit (0, 100, percent);
    repaint();
}

void KRMicPositionerArea::setBackView (bool back)
{
    if (backView != back)
    {
        backView = back;
        repaint();
    }
}

void KRMicPositionerArea::selectCabinetSlot (int newMicrophone, int newInstance)
{
    microphone = juce::jlimit (0, 7, newMicrophone);
    instance = newInstance != 0 ? 1 : 0;
    repaint();
}

void KRMicPositionerArea::loadCabinet (const juce::String& name, bool isBass)
{
    cabinetName = name;
    bass = isBass;
    repaint();
}

// The largest centred square within the margins: 400 x 300 leaves 336 x 228, so the side is 228.
juce::Rectangle<float> KRMicPositionerArea::speakerArea() const
{
    auto area = getLocalBounds().toFloat().reduced (getWidth() * 0.08f, getHeight() * 0.12f);
    const float side = juce::jmin (area.getWidth(), area.getHeight());
    return area.withSizeKeepingCentre (side, side);
}

void KRMicPositionerArea::paint (juce::Graphics& g)
{
    const auto speaker = speakerArea();
    g.setColour (juce::Colour (0xff1c1c1c));
    g.fillEllipse (speaker);
    g.setColour (juce::Colour (backView ? 0xff5a4a3a : 0xff3a3a3a));
    g.fillEllipse (speaker.reduced (speaker.getWidth() * 0.12f));
    g.setColour (juce::Colour (0xff707070));
    g.drawEllipse (speaker, 2.0f);
    g.fillEllipse (speaker.withSizeKeepingCentre (speaker.getWidth() * 0.25f, speaker.getHeight() * 0.25f));

    // The microphone: across the speaker by position, lower and smaller with distance.
    const float x = speaker.getX() + speaker.getWidth() * (float) position / 100.0f;
    const float y = speaker.getCentreY() + speaker.getHeight() * 0.4f * (float) distance / 100.0f;
    // The radius halves from 8 % of the speaker's width to 4 % at full distance, but never drops
    // below 4 pixels.
    const float r = juce::jmax (4.0f, speaker.getWidth() * (0.08f - 0.04f * (float) distance / 100.0f));
    g.setColour (juce::Colours::white.withAlpha (isEnabled() ? 0.9f : 0.4f));
    g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
    g.setColour (juce::Colours::black);
    g.drawEllipse (x - r, y - r, 2.0f * r, 2.0f * r, 1.5f);

    if (cabinetName.isNotEmpty())
    {
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        g.setFont (juce::jmax (9.0f, getHeight() * 0.045f));
        g.drawText (cabinetName + (backView ? " (back)" : ""), getLocalBounds().removeFromBottom (getHeight() / 9),
                    juce::Justification::centred, true);
    }
}

// A press alone moves the microphone to the pointer.
void KRMicPositionerArea::mouseDown (const juce::MouseEvent& e)
{
    mouseDrag (e);
}

void KRMicPositionerArea::mouseDrag (const juce::MouseEvent& e)
{
    const auto speaker = speakerArea();

    // Without the width check, an area with no size would divide by zero below.
    if (speaker.getWidth() <= 0.0f || ! isEnabled())
        return;

    const float across = juce::jlimit (0.0f, 1.0f, (e.position.x - speaker.getX()) / speaker.getWidth());
    // Points above the speaker's centre count as distance 0.
    const float away = juce::jlimit (0.0f, 1.0f, (e.position.y - speaker.getCentreY()) / (speaker.getHeight() * 0.4f));
    setPositionPercent (juce::roundToInt (across * 100.0f));
    setDistancePercent (juce::roundToInt (away * 100.0f));

    // The callback gets the unrounded fractions, distance first.
    if (onMove)
        onMove (away, across);
}
