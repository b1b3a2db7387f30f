/*
 * Forwards unit queries, selection and raw messages to the controller and the USB threads, and
 * runs enumeration passes. UnitListPass is polled: start creates an enumerator, then takeEnd is
 * called repeatedly until it returns true.
 */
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
    // Without a reader thread the answer is 0, the same as before a first report.
    if (auto* reader = findUsbReadThread())
        return reader->firstReportTime.load();

    return 0;
}

void ControllerAccess::selectUnit (MainTraitement& controller, const USBDeviceEntry& entry)
{
    controller.selectUnit (entry.serial, entry.deviceType, entry.name, entry.devicePath);
}

void ControllerAccess::refreshUnitList()
{
    if (auto* enumerator = getUsbDeviceList())
        enumerator->startPass();
}

ControllerAccess::UnitListPass::UnitListPass() = default;

ControllerAccess::UnitListPass::~UnitListPass()
{
    releaseUsbList (std::move (enumerator));
}

bool ControllerAccess::UnitListPass::start()
{
    if (enumerator != nullptr)
        return true;

    enumerator = USBList::create();
    startedAt = juce::Time::getMillisecondCounter();

    if (enumerator->startPass())
        return true;

    // A held enumerator counts as a running pass, so a failed start must give it up.
    releaseUsbList (std::move (enumerator));
    return false;
}

bool ControllerAccess::UnitListPass::takeEnd()
{
    if (enumerator == nullptr)
        return false;

    // The zero wait only polls. Unsigned subtraction survives the counter's wrap: from 0xFFFFFF00
    // to 0x100 gives 512 ms. An unfinished pass is kept at 3000 ms and given up at 3001.
    if (! enumerator->waitForPass (0) && juce::Time::getMillisecondCounter() - startedAt <= (juce::uint32) enumerationTimeoutMs)
        return false;

    releaseUsbList (std::move (enumerator));
    return true;
}

void ControllerAccess::sendMessage (int length, const uint8_t* bytes)
{
    getUsbWriteThread (false)->sendMessage (length, bytes);
}
