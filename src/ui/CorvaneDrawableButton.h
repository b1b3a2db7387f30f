#pragma once

#include "ui/CorvaneEditorComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A toggle button drawn from up to six pictures (off and on, each normal,
    under the mouse and pressed); its value is its toggle state. */
class CorvaneDrawableButton : public juce::DrawableButton,
                              public CorvaneEditorComponent
{
public:
    explicit CorvaneDrawableButton (const juce::String& name);
    ~CorvaneDrawableButton() override;

    void setAllImages (juce::Image normal, juce::Image over, juce::Image down,
                       juce::Image normalOn, juce::Image overOn, juce::Image downOn);
    void setImages (juce::Image normal, juce::Image over, juce::Image down);
    void setToggleImages (juce::Image off, juce::Image on, juce::Image offDown, juce::Image onDown);

    /** Two pictures: as a toggle when clicking toggles the button, else as up and pressed. */
    void setOnOffImages (juce::Image off, juce::Image on);

    double getValue() override;
    void setValue (double newValue, juce::NotificationType notification = juce::sendNotificationAsync) override;

private:
    void applyImages (const juce::Image* normal, const juce::Image* over, const juce::Image* down,
                      const juce::Image* normalOn, const juce::Image* overOn, const juce::Image* downOn);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneDrawableButton)
};
