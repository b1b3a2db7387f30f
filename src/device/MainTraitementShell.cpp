// The controller's services for the application shell: factory cabinet state,
// firmware check, the factory reset start.
#include "device/MainTraitement.h"

#include "device/FactoryCabinetNames.h"
#include "device/FirmwarePackages.h"
#include "device/ProductType.h"

#include <algorithm>

namespace
{
    constexpr uint8_t notReported = 255;

    template <size_t N>
    juce::StringArray usedCabinetNames (const std::array<CabinetSlotRecord, N>& slots, juce::Array<int>& slotOfName)
    {
        juce::StringArray names;

        for (size_t i = 0; i < N; ++i)
        {
            if (slots[i].bytes[0] == 1)
            {
                names.add (slots[i].getName());
                slotOfName.add ((int) i);
            }
        }

        return names;
    }
}

int MainTraitement::getFactoryCabinetState() const
{
    const auto productType = mProductType.load();
    const auto factory = getFactoryCabinetNames (productType);

    if (factory.isEmpty())
        return 0;

    juce::Array<int> slots;
    const auto used = isKR404Family (productType) ? usedCabinetNames (mKRCabinetSlots, slots)
                                                  : usedCabinetNames (mVantaCabinetSlots, slots);

    int present = 0;
    bool inOrder = true;
    bool inFactoryPlaces = true;
    int lastSlot = -1;

    for (int i = 0; i < factory.size(); ++i)
    {
        const auto index = used.indexOf (factory[i]);

        if (index < 0)
            continue;

        ++present;
        const auto slot = slots[index];
        inOrder = inOrder && slot > lastSlot;
        inFactoryPlaces = inFactoryPlaces && slot == i;
        lastSlot = slot;
    }

    if (present == 0)
        return 0;

    for (const auto& name : used)
        if (! factory.contains (name))
            return 3;

    if (present < factory.size())
        return inOrder ? 1 : 2;

    return inFactoryPlaces ? 5 : 4;
}

int MainTraitement::findFirmwarePackages()
{
    mPackageFirmwareMajor = 0;
    mPackageFirmwareMinor = 0;

    const auto productType = mProductType.load();
    const auto minimum = FirmwarePackages::getMinimumVersion (productType);

    if (! minimum.has_value())
        return 0;

    const FirmwareVersion unit { mFirmwareVersion[2].load(), mFirmwareVersion[3].load() };

    if (unit.major > 3 || unit.major == notReported || unit.isAtLeast (*minimum))
        return 3;

    const auto newest = FirmwarePackages::findNewest (mBinariesFolder, productType);

    if (! newest.has_value())
        return 2;

    mPackageFirmwareMajor = newest->major;
    mPackageFirmwareMinor = newest->minor;
    return newest->isAtLeast (*minimum) ? 1 : 2;
}

void MainTraitement::setOperationState (int state)
{
    static juce::CriticalSection stateLock;
    const juce::ScopedLock sl (stateLock);
    mOperationState = state;
}

int MainTraitement::getCabinetLoadState() const
{
    const auto productType = mProductType.load();
    const auto slotInUse = [] (const auto& slots)
    {
        return std::any_of (slots.begin(), slots.end(), [] (const CabinetSlotRecord& slot) { return slot.bytes[0] == 1; });
    };

    if ((isKR404Family (productType) && slotInUse (mKRCabinetSlots))
        || (isVantaFamily (productType) && slotInUse (mVantaCabinetSlots)))
        return 3;

    auto& catalogue = getInternetInfosThread();
    const juce::ScopedLock lock (catalogue.listLock);
    return catalogue.mProductRecords.isEmpty() ? 1 : 2;
}
