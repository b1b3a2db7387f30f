/*
 * Carries values both ways between one control and one numbered unit parameter. A user's edit
 * arrives through the slider or button listener, is converted in sendControlValue and leaves
 * through the sender. In the other direction, refreshFromMirror is polled, and a raised flag in
 * the mirror makes setValueFromUnit move the control. Both paths stop when
 * getDeviceParameterNumber gives -1, and mApplyingUnitValue keeps the second from setting off the
 * first.
 */
#include "ui/EditorParameterLink.h"

#include "ui/CorvaneEditorComponent.h"
#include "ui/CorvaneSlider.h"
#include "ui/ParameterSender.h"

#include "device/ParameterMirror.h"
#include "device/ParameterTables.h"

// Numbers that pass the range check in getDeviceParameterNumber are used to look up mirror
// entries, so both sizes must agree.
static_assert (EditorParameterLink::numParameters == ParameterMirrorTable::size);

EditorParameterLink::EditorParameterLink (juce::Component& control, ParameterSender& sender,
                                          Conversion conversion, int instance)
    : mControl (&control),
      mEditor (dynamic_cast<CorvaneEditorComponent*> (&control)),
      mSender (sender),
      mConversion (conversion),
      mInstance (instance)
{
    // A control that is neither slider nor button gets no listener: the unit can still move it,
    // but its edits are not sent.
    if (auto* slider = dynamic_cast<juce::Slider*> (&control))
        slider->addListener (this);
    else if (auto* button = dynamic_cast<juce::Button*> (&control))
        button->addListener (this);
}

EditorParameterLink::~EditorParameterLink()
{
    if (mControl == nullptr)
        return;

    if (auto* slider = dynamic_cast<juce::Slider*> (mControl.getComponent()))
        slider->removeListener (this);
    else if (auto* button = dynamic_cast<juce::Button*> (mControl.getComponent()))
        button->removeListener (this);
}

int EditorParameterLink::percentToDevice (int percent) noexcept
{
    return (int) percentToDeviceValue[percent];
}

int EditorParameterLink::deviceToPercent (int rawValue) noexcept
{
    // Limited before scaling, so 200 counts as 127 and shows 100; 64 gives 50.39, shown as 50.
    const int raw = juce::jlimit (0, maxRawValue, rawValue);
    return juce::roundToInt ((double) raw * maxPercent / maxRawValue);
}

int EditorParameterLink::getDeviceParameterNumber() const
{
    if (mControl == nullptr)
        return -1;

    const auto* property = mControl->getProperties().getVarPointer (CorvaneEditorComponent::parameterNumberProperty);

    if (property == nullptr)
        return -1;

    // Each instance shifts the number by 39: a property of 5 on instance 1 is parameter 44.
    const int number = (int) *property + parametersPerInstance * mInstance;
    return juce::isPositiveAndBelow (number, numParameters) ? number : -1;
}

double EditorParameterLink::getMinimum() const
{
    if (auto* slider = dynamic_cast<juce::Slider*> (mControl.getComponent()))
        return slider->getMinimum();

    return 0.0;
}

void EditorParameterLink::setValueFromUnit (int rawValue)
{
    // The number check also covers a deleted control: mControl is then null and the number -1,
    // while mEditor still holds the old address.
    if (mEditor == nullptr || getDeviceParameterNumber() < 0)
        return;

    const double value = mConversion == Conversion::percent ? getMinimum() + deviceToPercent (rawValue)
                                                            : getMinimum() + rawValue;

    // While this is set sendControlValue returns early, so a listener call during setValue cannot
    // echo the value to the unit.
    const juce::ScopedValueSetter<bool> applying (mApplyingUnitValue, true);
    mEditor->setValue (value, juce::dontSendNotification);

    if (auto* slider = dynamic_cast<CorvaneSlider*> (mControl.getComponent()))
        slider->setValueBoxShown (true);
}

bool EditorParameterLink::refreshFromMirror()
{
    const int number = getDeviceParameterNumber();

    if (number < 0 || getParameterEntry (number).changed == 0)
        return false;

    // The flag goes first: a newer store then raises it again for the next poll.
    clearParameterChanged (number);
    setValueFromUnit (getParameterEntry (number).value);
    return true;
}

void EditorParameterLink::sendControlValue()
{
    const int number = getDeviceParameterNumber();

    if (mApplyingUnitValue || mEditor == nullptr || number < 0)
        return;

    // The unit counts from the control's minimum, the reverse of setValueFromUnit: a control
    // starting at -50 and set to 10 gives 60. The cast drops any fraction.
    const int value = (int) (mEditor->getValue() - getMinimum());
    mSender.sendParameter (number, mConversion == Conversion::percent ? percentToDevice (value) : value);

    if (auto* slider = dynamic_cast<CorvaneSlider*> (mControl.getComponent()))
        slider->setValueBoxShown (true);
}

void EditorParameterLink::sliderValueChanged (juce::Slider*)
{
    sendControlValue();
}

void EditorParameterLink::buttonClicked (juce::Button*)
{
    sendControlValue();
}
