#include "device/SlotRecords.h"

#include <algorithm>

namespace
{
    constexpr uint8_t emptyStatus = 0;
    constexpr uint8_t erasedStatus = 255;

    // The unit sends single bytes; each is taken as one character so that no byte
    // sequence from the unit can make an invalid text.
    juce::String nameFromBytes (const uint8_t* bytes, int length)
    {
        juce::String name;

        for (int i = 0; i < length && bytes[i] != 0; ++i)
            name += juce::String::charToString ((juce::juce_wchar) bytes[i]);

        return name;
    }
}

bool CabinetSlotRecord::isUsed() const noexcept
{
    return bytes[0] != emptyStatus && bytes[0] != erasedStatus;
}

juce::String CabinetSlotRecord::getName() const
{
    return nameFromBytes (bytes.data() + nameOffset, nameLength);
}

int CabinetSlotRecord::getSizeCode() const noexcept
{
    return std::min ((int) bytes[sizeCodeOffset], largestSizeCode);
}

juce::String UserImpulseSlotRecord::getName() const
{
    return nameFromBytes (bytes.data() + nameOffset, nameLength);
}
