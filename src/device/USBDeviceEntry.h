#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** One unit found on USB. */
struct USBDeviceEntry
{
    /** Model code: 0 for no unit (what an empty list reads as); the enumerator gives the
        entries it creates 1 until the unit says otherwise. */
    int deviceType = 0;
    juce::String serial;
    /** The unit's HID indexed string 4, or its serial when it has none. */
    juce::String name;
    juce::String devicePath;
    /** Set for the units found during an enumeration pass. */
    uint8_t seen = 0;
};
