#pragma once

#include "device/MainTraitement.h"

/** The few controller values the shell reads that the USB threads write,
    read the way the controller guards them. */
namespace ControllerAccess
{
    juce::String getSerial (const MainTraitement& controller);
    juce::String getDeviceName (const MainTraitement& controller);
    juce::Array<USBDeviceEntry> getDeviceList (const MainTraitement& controller);

    /** When the USB reader got its first report after the link opened; 0 before. */
    juce::int64 getFirstReportTime();

    /** Takes a unit: mirror reset, its identity into the controller, link re-opened. */
    void selectUnit (MainTraitement& controller, const USBDeviceEntry& entry);

    /** Queues a raw message for the unit in the USB writer's mailbox of its first byte. */
    void sendMessage (int length, const uint8_t* bytes);

    /** Runs one enumeration pass on its own enumerator and waits for its end
        (bounded); the controller's device list is then up to date. */
    void enumerateUnits();
}
