#pragma once

#include "device/ProductType.h"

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
    /** Set once the unit itself has said which model it is (deviceType then holds it). */
    bool modelReported = false;

    /** The model the unit is known by: the one it reported; before it has, the one its serial
        names (a unit not linked yet says nothing), else deviceType. */
    int getKnownModel() const
    {
        if (modelReported)
            return deviceType;

        const auto named = getProductTypeOfSerial (serial);
        return named != 0 ? named : deviceType;
    }
};
