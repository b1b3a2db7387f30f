#include "app/ControllerAccess.h"

#include "usb/USBList.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

namespace
{
    constexpr int enumerationTimeoutMs = 3000;
}

juce::String ControllerAccess::getSerial (const MainTraitement& controller)
{
    return controller.getSerial();
}

juce::String ControllerAccess::getDeviceName (const MainTraitement& controller)
{
    return controller.getDeviceName();
}

juce::Array<USBDeviceEntry> ControllerAccess::getDeviceList (const MainTraitement& controller)
{
    return controller.getDeviceList();
}

juce::int64 ControllerAccess::getFirstReportTime()
{
    if (auto* reader = findUsbReadThread())
        return reader->firstReportTime.load();

    return 0;
}

void ControllerAccess::selectUnit (MainTraitement& controller, const USBDeviceEntry& entry)
{
    controller.selectUnit (entry.serial, entry.deviceType, entry.name, entry.devicePath);
}

void ControllerAccess::enumerateUnits()
{
    auto enumerator = USBList::create();

    if (enumerator != nullptr && enumerator->startPass())
        enumerator->waitForPass (enumerationTimeoutMs);
}

void ControllerAccess::sendMessage (int length, const uint8_t* bytes)
{
    getUsbWriteThread (false)->sendMessage (length, bytes);
}
