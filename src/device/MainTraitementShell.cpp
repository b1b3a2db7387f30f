// The controller's services for the application shell: factory cabinet state,
// firmware check, the factory reset start.
#include "device/MainTraitement.h"

#include "device/FactoryCabinetNames.h"
#include "device/FirmwarePackages.h"
#include "device/ProductType.h"
#include "web/ListedFirmware.h"

#include <algorithm>

namespace
{
    constexpr uint8_t notReported = 255;

    // These numbers leave through getFactoryCabinetState as a plain int, so changing one changes
    // what callers receive.
    enum FactoryCabinetState
    {
        unknown = 0,
        missingInPlace = 1,
        missingOutOfPlace = 2,
        foreignPresent = 3,
        allOutOfPlace = 4,
        allInPlace = 5
    };

    /** How the slots stand against the factory list: a factory cabinet is in place when
        the slot of its own number in the list holds it. */
    template <size_t N>
    int compareWithFactory (const std::array<CabinetSlotRecord, N>& slots, const juce::StringArray& factory)
    {
        // A zero first byte in slot 0 is taken to mean that there is no list to compare yet.
        if (slots[0].bytes[0] == 0)
            return unknown;

        juce::StringArray used;

        for (const auto& slot : slots)
            if (slot.isUsed())
                used.add (slot.getName());

        // One used slot with a name outside the factory list decides the result, whatever the
        // other slots hold.
        for (const auto& name : used)
            if (! factory.contains (name))
                return foreignPresent;

        int present = 0;
        bool inPlace = true;

        // With factory A, B, C and slots A, C, empty: A is in its own slot, B is absent and
        // skipped, C is present elsewhere. That makes two present and not in place, so
        // missingOutOfPlace. A second copy of a cabinet in a spare slot does not matter.
        for (int i = 0; i < factory.size(); ++i)
        {
            const bool ownSlot = (size_t) i < N && slots[(size_t) i].isUsed() && slots[(size_t) i].getName() == factory[i];

            if (! ownSlot && ! used.contains (factory[i]))
                continue;

            ++present;
            inPlace = inPlace && ownSlot;
        }

        if (present == factory.size())
            return inPlace ? allInPlace : allOutOfPlace;

        return inPlace ? missingInPlace : missingOutOfPlace;
    }
}

int MainTraitement::getFactoryCabinetState() const
{
    const auto productType = mProductType.load();
    const auto factory = getFactoryCabinetNames (productType);

    if (isKR404Family (productType))
        return compareWithFactory (getKRCabinetSlots(), factory);

    if (isVantaFamily (productType))
        return compareWithFactory (getVantaCabinetSlots(), factory);

    return unknown;
}

// Returns 0 when the product has no minimum version, 3 when the unit needs no update, 1 when a
// package reaches the minimum and 2 when none does.
int MainTraitement::findFirmwarePackages()
{
    mPackageFirmwareMajor = 0;
    mPackageFirmwareMinor = 0;

    const auto productType = mProductType.load();
    const auto minimum = FirmwarePackages::getMinimumVersion (productType);

    if (! minimum.has_value())
        return 0;

    const FirmwareVersion unit { mFirmwareVersion[2].load(), mFirmwareVersion[3].load() };

    // A major version of 255, not reported, also ends here, so no update is offered on an unknown
    // version.
    if (unit.major > 3 || unit.major == notReported || unit.isAtLeast (*minimum))
        return 3;

    const auto newest = FirmwarePackages::findNewest (mBinariesFolder, productType, ListedFirmware::fits);

    if (! newest.has_value())
        return 2;

    // Stored before the comparison, so a package below the minimum still shows its version
    // although the result is 2.
    mPackageFirmwareMajor = newest->major;
    mPackageFirmwareMinor = newest->minor;
    return newest->isAtLeast (*minimum) ? 1 : 2;
}

void MainTraitement::setOperationState (int state)
{
    // Shared by all instances but visible only here, so it orders writers among themselves and not
    // readers.
    static juce::CriticalSection stateLock;
    const juce::ScopedLock sl (stateLock);
    mOperationState = state;
}

// Returns 3 when a slot of the unit is in use, else 2 when the catalogue has products and 1 when
// it is empty. The slot getters release their lock before the list lock is taken, so the two are
// not held together.
int MainTraitement::getCabinetLoadState() const
{
    const auto productType = mProductType.load();
    const auto slotInUse = [] (const auto& slots)
    {
        return std::any_of (slots.begin(), slots.end(), [] (const CabinetSlotRecord& slot) { return slot.bytes[0] == 1; });
    };

    if ((isKR404Family (productType) && slotInUse (getKRCabinetSlots()))
        || (isVantaFamily (productType) && slotInUse (getVantaCabinetSlots())))
        return 3;

    auto& catalogue = getInternetInfosThread();
    const juce::ScopedLock lock (catalogue.listLock);
    return catalogue.mProductRecords.isEmpty() ? 1 : 2;
}
