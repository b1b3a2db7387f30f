/*
 * Reads single fields out of the unit's raw slot records: whether a cabinet slot is used, the
 * names and the size code.
 */
#include "device/SlotRecords.h"

#include "files/Utf8Text.h"

#include <algorithm>

namespace
{
    constexpr uint8_t emptyStatus = 0;
    constexpr uint8_t erasedStatus = 255;
}

bool CabinetSlotRecord::isUsed() const noexcept
{
    return bytes[0] != emptyStatus && bytes[0] != erasedStatus;
}

juce::String CabinetSlotRecord::getName() const
{
    return Utf8Text::fromField (bytes.data() + nameOffset, nameLength);
}

int CabinetSlotRecord::getSizeCode() const noexcept
{
    // A stored byte of 40 is returned as 22.
    return std::min ((int) bytes[sizeCodeOffset], largestSizeCode);
}

juce::String UserImpulseSlotRecord::getName() const
{
    return Utf8Text::fromField (bytes.data() + nameOffset, nameLength);
}
