/*
 * Fills its bounds with one colour, corners barely rounded; an opacity of zero or more replaces
 * the colour's own alpha.
 */
#include "ui/CorvaneHideComponent.h"

CorvaneHideComponent::CorvaneHideComponent (juce::Colour colour, float opacity)
    : mColour (colour),
      mOpacity (opacity)
{
}

CorvaneHideComponent::~CorvaneHideComponent() = default;

void CorvaneHideComponent::paint (juce::Graphics& g)
{
    g.setColour (mColour);

    if (mOpacity >= 0.0f)
        g.setOpacity (mOpacity);

    g.fillRoundedRectangle (getLocalBounds().toFloat(), 0.5f);
}
