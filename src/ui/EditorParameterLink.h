#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CorvaneEditorComponent;
class ParameterSender;

/** Binds one editor control (slider or button carrying a "NumParam" property)
    to its unit parameter: the user's edits go out through the sender, converted
    to the unit's raw value, and values reported by the unit move the control
    without being sent back. A control whose number lies outside the unit's
    parameter table does nothing. */
class EditorParameterLink : private juce::Slider::Listener,
                            private juce::Button::Listener
{
public:
    /** Parameters shown in percent travel to the unit on 0..127. */
    enum class Conversion
    {
        none,
        percent
    };

    static constexpr int numParameters = 256;   // the mirror's size
    static constexpr int parametersPerInstance = 39;
    static constexpr int maxPercent = 100;
    static constexpr int maxRawValue = 127;

    /** The control must also be a CorvaneEditorComponent. Instance 1 is instance B
        of a two-instance unit. */
    EditorParameterLink (juce::Component& control, ParameterSender& sender,
                         Conversion conversion = Conversion::none, int instance = 0);
    ~EditorParameterLink() override;

    /** The unit's parameter number, or -1 when the control has none in range. */
    int getDeviceParameterNumber() const;

    /** Moves the control to a raw value the unit reported; nothing is sent. */
    void setValueFromUnit (int rawValue);

    /** When the mirror entry of the parameter has changed: lowers its flag and moves
        the control to its value. False when nothing changed. */
    bool refreshFromMirror();

    /** The unit's raw value of a percent, through the percent table. */
    static int percentToDevice (int percent) noexcept;

    /** The percent a raw value 0..127 shows: raw x 100 / 127 to the nearest integer. */
    static int deviceToPercent (int rawValue) noexcept;

private:
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void sendControlValue();
    double getMinimum() const;

    juce::Component::SafePointer<juce::Component> mControl;
    CorvaneEditorComponent* mEditor = nullptr;
    ParameterSender& mSender;
    Conversion mConversion;
    int mInstance;
    bool mApplyingUnitValue = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorParameterLink)
};
