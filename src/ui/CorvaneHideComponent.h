#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A plain overlay that covers a region with a translucent colour. */
class CorvaneHideComponent : public juce::Component
{
public:
    /** A negative opacity keeps the colour's own alpha. */
    CorvaneHideComponent (juce::Colour colour, float opacity);
    ~CorvaneHideComponent() override;

    void paint (juce::Graphics&) override;

private:
    juce::Colour mColour;
    float mOpacity;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneHideComponent)
};
