#pragma once

#include <juce_events/juce_events.h>

/** A control that edits one unit parameter, read and written as a number
    whatever its kind (slider, toggle, multi-state button). */
class CorvaneEditorComponent
{
public:
    virtual ~CorvaneEditorComponent() = default;

    /** The control's current value. */
    virtual double getValue() = 0;

    /** Sets the value; listeners hear of it as the notification type says. */
    virtual void setValue (double newValue, juce::NotificationType notification) = 0;

    /** Component property holding the unit parameter number of a control. */
    static constexpr const char* parameterNumberProperty = "NumParam";
};
