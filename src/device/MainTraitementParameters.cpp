/*
 * Builds the unit's display names and queues parameter changes on the USB write thread, converting
 * each value first.
 */
#include "device/MainTraitement.h"

#include "device/ParameterMirror.h"
#include "device/ParameterTables.h"
#include "device/ProductType.h"
#include "usb/USBThread.h"

juce::String MainTraitement::getDeviceModelName() const
{
    return getProductModelName (mProductType.load());
}

juce::String MainTraitement::getDeviceTitle() const
{
    return "Corvane " + getDeviceModelName() + " - " + getDeviceName();
}

void MainTraitement::sendParameter (int number, int value)
{
    getUsbWriteThread (false)->setParameter (number, vantaValueForSend (number, value));
}

// The instance picks a block of parameter numbers: instance 0 sends the number itself, instance 2
// adds twice parametersPerInstance. The conversion still uses the plain number.
void MainTraitement::sendParameter (int number, int instance, float value)
{
    getUsbWriteThread (false)->setParameter (number + parametersPerInstance * instance,
                                             kr404ValueForSend (number, value));
}
