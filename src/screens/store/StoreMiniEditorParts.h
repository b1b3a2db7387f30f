#pragma once

#include "ui/CorvaneComboBox.h"
#include "ui/CorvaneDrawableButton.h"
#include "ui/CorvaneSlider.h"
#include "ui/CorvaneVUMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Pieces both families' store mini editors are made of. */
namespace StoreMiniEditorParts
{
    struct KnobRange
    {
        double minimum, maximum, defaultValue;
        const char* unit;
        bool wide;
    };

    /** A knob of one unit parameter ("NumParam"), styled as the editors' knobs, at minimum + value. */
    std::unique_ptr<CorvaneSlider> makeKnob (const juce::String& name, int number, const KnobRange& range,
                                             double unitValue, juce::Slider::Listener* listener);

    /** An eight-item selector of the store's mini editor; ids 1..8. */
    std::unique_ptr<CorvaneComboBox> makeSelector (const juce::String& name, juce::ComboBox::Listener* listener);

    /** A two-state picture button; off and on pictures, with pressed forms when given. */
    std::unique_ptr<CorvaneDrawableButton> makeToggle (const juce::String& name, const char* off, const char* on,
                                                       const char* offDown, const char* onDown,
                                                       juce::Button::Listener* listener);

    /** A ten-LED level meter: red, four orange, five green. */
    std::unique_ptr<CorvaneVUMeter> makeMeter();

    /** The slider rule of a tick: the value-box countdown, then the unit's value when it moved
        by at least one interval. True when the slider was moved. */
    bool followSlider (CorvaneSlider& slider, bool changed, double unitValue);

    /** The combo's id one step back or forward, wrapping within 1..8. */
    int steppedId (int id, int direction);

    /** Selects the stepped item with an asynchronous notification when the box is showing and enabled. */
    void stepSelector (juce::ComboBox& box, int direction);

    /** Sets a toggle without notification when it differs; true when it changed. */
    bool setToggle (juce::Button* button, bool on);

    juce::Image powerAmpPicture (int itemId);
    juce::Image microphonePicture (int kind);

    /** The five welcome-notice paragraphs' shared opening. */
    juce::String welcomeOpening();
}
