/*
 * Takes over the cabinet and user impulse lists that have come in for the unit and hands them to
 * the filter thread. Each list is held twice, as an incoming array and a current one.
 * refreshDeviceLists copies incoming to current under the slot lock and wipes the incoming side,
 * so the incoming array has to be filled again before the next call for that kind. The getters
 * take the same lock and return copies, so a caller holds no reference into arrays that may change
 * under it.
 */
#include "device/MainTraitement.h"

#include "device/CabinetSlotLock.h"

#include "files/FilterThread.h"
#include "usb/ReportCodec.h"

namespace
{
    constexpr uint8_t incomingSizeCode = 8;
    constexpr int krUserSlotsTaken = 50;
    constexpr uint8_t userSlotInUse = 1;

    // Both 0 and 255 in the first byte mean an empty slot; 1 or 7, for example, counts as a
    // cabinet.
    bool slotHoldsCabinet (const CabinetSlotRecord& record)
    {
        return record.bytes[0] != 0 && record.bytes[0] != 255;
    }

    // The caller must hold the slot lock. Each incoming record is left all zero except for its
    // size code, so a second takeover without new data would make these blanks current.
    template <typename Records>
    void takeOverCabinets (Records& current, Records& incoming)
    {
        for (size_t i = 0; i < current.size(); ++i)
        {
            current[i] = incoming[i];
            incoming[i].bytes.fill (0);
            incoming[i].bytes[CabinetSlotRecord::sizeCodeOffset] = incomingSizeCode;
        }
    }
}

juce::CriticalSection& getCabinetSlotLock()
{
    // A function-local static is built on first use, so the lock is ready however early the first
    // caller comes.
    static juce::CriticalSection lock;
    return lock;
}

namespace
{
    template <typename Records>
    typename Records::value_type copySlot (const Records& records, int slot)
    {
        const juce::ScopedLock sl (getCabinetSlotLock());
        // A slot outside the array gives a default record instead of an out-of-range read.
        return juce::isPositiveAndBelow (slot, (int) records.size()) ? records[(size_t) slot]
                                                                     : typename Records::value_type {};
    }

    template <typename Records>
    Records copyList (const Records& records)
    {
        const juce::ScopedLock sl (getCabinetSlotLock());
        // The copy is made before the lock is released, so it cannot mix old and new records.
        return records;
    }
}

CabinetSlotRecord MainTraitement::getKRCabinetSlot (int slot) const       { return copySlot (mKRCabinetSlots, slot); }
CabinetSlotRecord MainTraitement::getVantaCabinetSlot (int slot) const    { return copySlot (mVantaCabinetSlots, slot); }

std::array<CabinetSlotRecord, MainTraitement::numKRCabinetSlots> MainTraitement::getKRCabinetSlots() const
{
    return copyList (mKRCabinetSlots);
}

std::array<CabinetSlotRecord, MainTraitement::numVantaCabinetSlots> MainTraitement::getVantaCabinetSlots() const
{
    return copyList (mVantaCabinetSlots);
}

UserImpulseSlotRecord MainTraitement::getUserImpulseSlot (int bank, int slot) const
{
    if (! juce::isPositiveAndBelow (bank, numUserBanks))
        return {};

    return copySlot (mUserImpulseSlots[(size_t) bank], slot);
}

std::array<UserImpulseSlotRecord, MainTraitement::numUserSlotsPerBank> MainTraitement::getUserImpulseBank (int bank) const
{
    if (! juce::isPositiveAndBelow (bank, numUserBanks))
        return {};

    return copyList (mUserImpulseSlots[(size_t) bank]);
}

// Kind 0 is the cabinet list and kinds 1 to numUserBanks are the user banks, so kind 3 goes to
// bank index 2. Any other kind, or a product without a family, changes nothing.
void MainTraitement::refreshDeviceLists (int kind, bool refresh)
{
    const auto family = ReportCodec::familyOf (mProductType.load());

    if (family == ReportCodec::Family::none || kind < 0 || kind > numUserBanks)
        return;

    if (kind == 0)
    {
        if (family == ReportCodec::Family::kr404)
        {
            {
                const juce::ScopedLock sl (getCabinetSlotLock());
                takeOverCabinets (mKRCabinetSlots, mKRCabinetSlotsIncoming);
            }

            getGlobalFilterThread().setDeviceCabinets (mKRCabinetSlots.data(), numKRCabinetSlots);
        }
        else
        {
            int used = 0;

            // Counted before the takeover, because that zeroes the first bytes this test reads.
            for (const auto& record : mVantaCabinetSlotsIncoming)
                used += slotHoldsCabinet (record) ? 1 : 0;

            mVantaCabinetCount = used;
            {
                const juce::ScopedLock sl (getCabinetSlotLock());
                takeOverCabinets (mVantaCabinetSlots, mVantaCabinetSlotsIncoming);
            }

            getGlobalFilterThread().setDeviceCabinets (mVantaCabinetSlots.data(), numVantaCabinetSlots);
        }

        mCabinetListReceived = 1;

        if (refresh && family != ReportCodec::Family::kr404)
            refreshFilterList();

        return;
    }

    const auto bank = (size_t) (kind - 1);
    auto& current = mUserImpulseSlots[bank];
    auto& incoming = mUserImpulseSlotsIncoming[bank];

    {
        const juce::ScopedLock sl (getCabinetSlotLock());

        if (family == ReportCodec::Family::kr404)
        {
            // The whole record: its name runs to byte 60, into the unit's second piece.
            for (size_t i = 0; i < (size_t) krUserSlotsTaken; ++i)
            {
                // Only the first 50 records of the bank are taken over and cleared here; later
                // ones keep their contents on both sides.
                current[i] = incoming[i];
                incoming[i].bytes.fill (0);
            }
        }
        else
        {
            int used = 0;

            for (size_t i = 0; i < current.size(); ++i)
            {
                current[i] = incoming[i];
                incoming[i].bytes.fill (0);
                // Counts from the current record, as the incoming one has just been cleared.
                // Unlike the cabinet count, only a first byte of 1 counts.
                used += current[i].bytes[0] == userSlotInUse ? 1 : 0;
            }

            mUserBankCounts[bank] = used;
        }
    }

    mUserBankReceived[bank] = 1;
    getGlobalFilterThread().setDeviceUserImpulses (mUserImpulseSlots, (int) bank);

    if (refresh && family != ReportCodec::Family::kr404)
        refreshFilterList();
}

void MainTraitement::refreshAllDeviceLists()
{
    const auto family = ReportCodec::familyOf (mProductType.load());
    // The KR404 family has one user bank to take over, so its loop ends at kind 1.
    const int lastKind = family == ReportCodec::Family::kr404 ? 1 : numUserBanks;

    // Refreshing is switched off for each kind so that the filter list is rebuilt once, after the
    // last list is in.
    for (int kind = 0; kind <= lastKind; ++kind)
        refreshDeviceLists (kind, false);

    if (family == ReportCodec::Family::vanta)
        refreshFilterList();
}
