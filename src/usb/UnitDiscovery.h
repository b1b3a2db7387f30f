#pragma once

#include "device/SharedRecords.h"
#include "usb/hid/HidDevice.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** How the units are told apart from other HID interfaces, the device list
    they form, and how the USB threads open the unit in use. */
namespace UnitDiscovery
{
    constexpr uint16_t vendorId = 0x0483;
    constexpr uint16_t productId = 0x5710;
    constexpr int discoveredDeviceType = 1;

    /** Identity, maker string (exactly), product prefix and a serial. */
    bool isUnit (const hid::InterfaceInfo& info);

    /** The list after one pass: entries still present keep their place and fields,
        new units are appended (first seen first), gone units are dropped. */
    juce::Array<USBDeviceEntry> mergeDeviceList (const juce::Array<USBDeviceEntry>& previous,
                                                 const std::vector<hid::InterfaceInfo>& interfaces);

    /** Opens the unit whose serial equals the given one (identity and serial only). */
    std::unique_ptr<hid::Device> openUnit (const juce::String& serial);
}
