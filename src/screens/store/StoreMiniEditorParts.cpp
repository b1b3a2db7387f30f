/*
 * Builds and styles the controls of a store mini editor and keeps them in step with the unit's
 * values. The make functions hand ownership to the caller and attach the given listener last; the
 * follow, step and set functions later act on such controls. Values that come from the unit are
 * set without notification, so a listener cannot mistake them for the user's own changes, while a
 * stepped selector does notify. The picture functions turn an item id or a kind into embedded art.
 */
#include "screens/store/StoreMiniEditorParts.h"

#include "screens/vanta/VantaPictures.h"
#include "ui/CorvaneEditorComponent.h"
#include "ui/CorvaneSliderLabel.h"
#include "ui/EmbeddedArt.h"

#include <cmath>

namespace
{
    // A null name gives an empty image, so a caller may leave a picture out.
    juce::Image img (const char* name) { return name != nullptr ? EmbeddedArt::findImage (name) : juce::Image(); }
    constexpr int numItems = 8;
    constexpr int valueBoxTicks = 15;
}

namespace StoreMiniEditorParts
{
    std::unique_ptr<CorvaneSlider> makeKnob (const juce::String& name, int number, const KnobRange& range,
                                             double unitValue, juce::Slider::Listener* listener)
    {
        auto slider = std::make_unique<CorvaneSlider> (name, number);
        slider->getProperties().set (CorvaneEditorComponent::parameterNumberProperty, number);
        slider->setRange (range.minimum, range.maximum, 1.0);
        slider->setDefaultValue (range.defaultValue);
        // A double click restores the default, and so does a single click with Alt held.
        slider->setDoubleClickReturnValue (true, range.defaultValue, juce::ModifierKeys::altModifier);
        slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, range.wide ? 36 : 28, 10);
        slider->setTextValueSuffix (juce::String (" ") + range.unit);
        slider->setColour (juce::Slider::thumbColourId, juce::Colours::white);
        slider->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0x7fffffff));
        slider->setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
        slider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x66000000));
        slider->setColour (juce::Slider::textBoxHighlightColourId, juce::Colours::black);
        slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::black);

        // The unit counts from zero while the knob counts from its minimum: with a minimum of -12,
        // a unit value of 3 shows as -9. A negative unit value is not applied.
        if (unitValue >= 0.0)
            slider->setValue (range.minimum + unitValue, juce::dontSendNotification);

        slider->addListener (listener);
        return slider;
    }

    std::unique_ptr<CorvaneComboBox> makeSelector (const juce::String& name, juce::ComboBox::Listener* listener)
    {
        auto box = std::make_unique<CorvaneComboBox> (name, false, nullptr, false);
        box->setEditableText (false);
        box->setJustificationType (juce::Justification::centredLeft);
        box->setTextWhenNothingSelected ({});
        box->setTextWhenNoChoicesAvailable ("(no choices)");
        box->setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00ffffff));
        box->setColour (juce::ComboBox::buttonColourId, juce::Colour (0xffd3d3d3));
        box->setColour (juce::ComboBox::textColourId, juce::Colours::white);
        box->setColour (juce::ComboBox::outlineColourId, juce::Colours::white);
        box->setColour (juce::ComboBox::arrowColourId, juce::Colours::black);
        box->addListener (listener);
        return box;
    }

    std::unique_ptr<CorvaneDrawableButton> makeToggle (const juce::String& name, const char* off, const char* on,
                                                       const char* offDown, const char* onDown,
                                                       juce::Button::Listener* listener)
    {
        auto button = std::make_unique<CorvaneDrawableButton> (name);
        button->setButtonText ({});

        // offDown alone decides the form: without it onDown is ignored and the button has just its
        // two pictures.
        if (offDown != nullptr)
            button->setToggleImages (img (off), img (on), img (offDown), img (onDown));
        else
            button->setOnOffImages (img (off), img (on));

        button->setClickingTogglesState (true);
        button->addListener (listener);
        return button;
    }

    std::unique_ptr<CorvaneVUMeter> makeMeter()
    {
        auto meter = std::make_unique<CorvaneVUMeter> (CorvaneVUMeter::signalMeter, 10);
        meter->setLayout (20, 0);

        // Index 0 is red, 1 to 4 are orange and 5 to 9 green.
        for (int i = 0; i < 10; ++i)
            meter->setLedImage (i, img (i == 0 ? "led_red_on_png" : i < 5 ? "led_orange_on_png" : "led_green_on_png"));

        return meter;
    }

    // Meant to be called once a tick even when nothing changed, because the value box's countdown
    // runs here too.
    bool followSlider (CorvaneSlider& slider, bool changed, double unitValue)
    {
        if (slider.mValueBoxCountdown > 0)
            --slider.mValueBoxCountdown;

        // A move sets the count to 15, so the box is hidden on the 15th call after it unless
        // another move restarts the count. A count below zero hides only a box that is still
        // visible.
        if (slider.mValueBoxCountdown == 0
            || (slider.mValueBoxCountdown < 0 && slider.getValueBox() != nullptr && slider.getValueBox()->isVisible()))
            slider.setValueBoxShown (false);

        if (! changed || unitValue < 0.0)
            return false;

        const float difference = std::abs ((float) (slider.getValue() - slider.getMinimum()) - (float) unitValue);

        // Both sides are compared as offsets from the minimum. With a minimum of -12 and an
        // interval of 1, a slider at -9 stands at 3: a unit value of 3.5 leaves it alone, and 5
        // moves it to -7.
        if ((float) slider.getInterval() > difference)
            return false;

        slider.setValue (slider.getMinimum() + unitValue, juce::dontSendNotification);
        slider.setValueBoxShown (true);
        slider.mValueBoxCountdown = valueBoxTicks;
        return true;
    }

    // Meant for steps of 1 or -1: 8 forward gives 1, and 1 back gives 8. With nothing selected the
    // id is 0, so a step forward gives 1 and a step back gives 8.
    int steppedId (int id, int direction)
    {
        const int next = id + direction;
        return next < 1 ? numItems : next > numItems ? 1 : next;
    }

    void stepSelector (juce::ComboBox& box, int direction)
    {
        if (! box.isShowing() || ! box.isEnabled())
            return;

        box.setSelectedId (steppedId (box.getSelectedId(), direction), juce::sendNotificationAsync);
    }

    bool setToggle (juce::Button* button, bool on)
    {
        if (button == nullptr || button->getToggleState() == on)
            return false;

        button->setToggleState (on, juce::dontSendNotification);
        return true;
    }

    juce::Image powerAmpPicture (int itemId)
    {
        // Item ids start at 1 and the picture table at 0; an id outside the table gives an empty
        // image.
        if (itemId < 1 || itemId > VantaPictures::numPowerAmpModels)
            return {};

        return img (VantaPictures::powerAmpPictures[itemId - 1]);
    }

    juce::Image microphonePicture (int kind)
    {
        // An out-of-range kind is pulled to the nearest entry, so -1 shows picture 0 and 7 shows
        // picture 3.
        return img (VantaPictures::micPictures[juce::jlimit (0, 3, kind)]);
    }

    juce::String welcomeOpening()
    {
        return "This demonstration space allows you to test and buy new cabinets. You can browse the whole Veldmark "
               "cabinet collection, download and listen to the ones you want to test, add them to your cart, and "
               "finally buy them.";
    }
}
