/*
 * Turns plain images into the drawables that a JUCE drawable button needs. The public setters
 * differ only in how they spread their pictures over the six off and on slots; applyImages then
 * wraps and installs them. The button toggles on click by default, and its toggle state doubles as
 * the numeric value of the editor interface.
 */
#include "ui/CorvaneDrawableButton.h"

namespace
{
    std::unique_ptr<juce::DrawableImage> wrap (const juce::Image* image)
    {
        // A null pointer stands for an unused slot and stays null.
        if (image == nullptr)
            return {};

        auto drawable = std::make_unique<juce::DrawableImage>();
        drawable->setImage (*image);
        return drawable;
    }
}

CorvaneDrawableButton::CorvaneDrawableButton (const juce::String& name)
    : juce::DrawableButton (name, juce::DrawableButton::ImageFitted)
{
    setEdgeIndent (0);
    setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00000000));
    setClickingTogglesState (true);
}

CorvaneDrawableButton::~CorvaneDrawableButton() = default;

void CorvaneDrawableButton::applyImages (const juce::Image* normal, const juce::Image* over, const juce::Image* down,
                                         const juce::Image* normalOn, const juce::Image* overOn,
                                         const juce::Image* downOn)
{
    // These wrappers may die at the end of the method, because the button makes its own copies.
    auto n = wrap (normal), o = wrap (over), d = wrap (down);
    auto nOn = wrap (normalOn), oOn = wrap (overOn), dOn = wrap (downOn);

    juce::DrawableButton::setImages (n.get(), o.get(), d.get(), nullptr, nOn.get(), oOn.get(), dOn.get(), nullptr);
}

void CorvaneDrawableButton::setAllImages (juce::Image normal, juce::Image over, juce::Image down,
                                          juce::Image normalOn, juce::Image overOn, juce::Image downOn)
{
    applyImages (&normal, &over, &down, &normalOn, &overOn, &downOn);
}

void CorvaneDrawableButton::setImages (juce::Image normal, juce::Image over, juce::Image down)
{
    applyImages (&normal, &over, &down, nullptr, nullptr, nullptr);
}

void CorvaneDrawableButton::setToggleImages (juce::Image off, juce::Image on, juce::Image offDown, juce::Image onDown)
{
    // There are no separate hover pictures, so the normal ones fill those slots.
    applyImages (&off, &off, &offDown, &on, &on, &onDown);
}

void CorvaneDrawableButton::setOnOffImages (juce::Image off, juce::Image on)
{
    // Decided at the time of the call: after changing whether clicks toggle, set the pictures
    // again.
    if (getClickingTogglesState())
        applyImages (&off, &off, &off, &on, &on, &on);
    else
        applyImages (&off, &off, &on, nullptr, nullptr, nullptr);
}

double CorvaneDrawableButton::getValue()
{
    return getToggleState() ? 1.0 : 0.0;
}

void CorvaneDrawableButton::setValue (double newValue, juce::NotificationType notification)
{
    // Anything but zero switches on, so 0.5 reads back as 1.0.
    setToggleState (newValue != 0.0, notification);
}
