/*
 * Checks the preset list built for a model and the takeover of lists that arrive from the unit.
 * The takeover tests fill the incoming records by hand, call refreshDeviceLists and then look at
 * the current records, the counts and the received flags. Its first argument picks the list: 0 is
 * the cabinet list, and 1 to 3 are the user banks 0 to 2. The last test repeats the takeover on a
 * second thread while the main thread copies the lists through the accessors.
 */
#include "support/ControllerFixture.h"

#include <atomic>
#include <thread>

namespace
{
    class FactoryPresetListTest : public ControllerFixture {};
}

TEST_F (FactoryPresetListTest, ListPerModel)
{
    struct Case { int model; int count; const char* firstName; int firstIndex; const char* lastName; int lastIndex; };
    const Case cases[] = {
        { 3, 128, "CLEAN BALLADE", 0, nullptr, 127 },
        { 4, 128, "CLEAN BALLADE", 0, nullptr, 127 },
        { 6, 51, "WELCOME", 0, nullptr, 50 },
        { 1, 0, nullptr, 0, nullptr, 0 },
        { 0, 0, nullptr, 0, nullptr, 0 },
    };

    auto& c = buildController();

    for (const auto& k : cases)
    {
        // One controller serves all rows, so each build must replace the list of the row before:
        // model 6 gives 51 presets after 128, not 179.
        c.mProductType = k.model;
        c.buildFactoryPresetList();
        ASSERT_EQ (c.mFactoryPresets.size(), k.count) << "model " << k.model;

        // An empty list has no first or last preset to compare, so the count is its whole test.
        if (k.count == 0)
            continue;

        EXPECT_EQ (c.mFactoryPresets.getFirst().name, k.firstName);
        EXPECT_EQ (c.mFactoryPresets.getFirst().index, k.firstIndex);
        EXPECT_EQ (c.mFactoryPresets.getLast().index, k.lastIndex);

        for (const auto& preset : c.mFactoryPresets)
        {
            EXPECT_TRUE (preset.text.startsWith ("<?xml")) << preset.name;
            EXPECT_FALSE (preset.name.containsChar ('_')) << preset.name;
        }
    }

    // The last row left the list empty, so it is built again before the search by index.
    c.mProductType = 3;
    c.buildFactoryPresetList();
    bool found = false;

    for (const auto& preset : c.mFactoryPresets)
        if (preset.index == 99)
            found = preset.name == "METAL 3";

    EXPECT_TRUE (found);
}

TEST_F (FactoryPresetListTest, DeviceListsTakeOverTheIncomingRecords)
{
    auto& c = buildController();
    c.mProductType = 3;
    c.mVantaCabinetSlotsIncoming[0].bytes[0] = 1;
    c.mVantaCabinetSlotsIncoming[1].bytes[0] = 255; // an empty slot
    c.mVantaCabinetSlotsIncoming[2].bytes[0] = 2;
    c.mVantaCabinetSlotsIncoming[2].bytes[5] = 'X';
    c.refreshDeviceLists (0, false);

    // Slots 0 and 2 are used and slot 1, marked 255, is not, which gives 2.
    EXPECT_EQ (c.mVantaCabinetCount.load(), 2);
    EXPECT_EQ (c.mVantaCabinetSlots[2].bytes[5], 'X');
    EXPECT_EQ (c.mCabinetListReceived.load(), 1);

    // The takeover also resets the incoming records, so nothing of this list can show up in the
    // next: every byte is 0 except the size code, which is 8.
    for (const auto& record : c.mVantaCabinetSlotsIncoming)
        for (int k = 0; k < CabinetSlotRecord::size; ++k)
            EXPECT_EQ (record.bytes[(size_t) k], k == CabinetSlotRecord::sizeCodeOffset ? 8 : 0);

    c.mUserImpulseSlotsIncoming[1][3].bytes.fill (1);
    c.mUserImpulseSlotsIncoming[1][7].bytes[0] = 1;
    // List 2 is bank index 1; its used slots 3 and 7 give the count of 2.
    c.refreshDeviceLists (2, false);
    EXPECT_EQ (c.mUserBankCounts[1].load(), 2);
    EXPECT_EQ (c.mUserBankReceived[1].load(), 1);

    // The KR-404 family takes the whole records of the first 50 slots only.
    c.mProductType = 1;
    c.mUserImpulseSlotsIncoming[0][0].bytes.fill (7);
    c.mUserImpulseSlotsIncoming[0][60].bytes.fill (7);
    c.refreshDeviceLists (1, false);
    std::array<uint8_t, UserImpulseSlotRecord::size> sevens;
    sevens.fill (7);
    EXPECT_EQ (c.mUserImpulseSlots[0][0].bytes, sevens);
    EXPECT_EQ (c.mUserImpulseSlotsIncoming[0][0].bytes, decltype (sevens) {});
    EXPECT_NE (c.mUserImpulseSlots[0][60].bytes[0], 7);
}

// The USB reader takes over each new list while the screens read the current one: a copy
// taken through the accessors is always one list whole, never half of the next.
TEST_F (FactoryPresetListTest, ListsReadWhileTheReaderTakesOverTheNextAreWhole)
{
    auto& c = buildController();
    c.mProductType = 3;
    std::atomic<bool> stop { false };

    std::thread reader ([&]
    {
        // The fill value runs from 1 to 200 and back to 1 (200 % 200 + 1), so it never becomes
        // 255, the mark of an empty slot.
        for (uint8_t k = 1; ! stop.load(); k = (uint8_t) (k % 200 + 1))
        {
            for (auto& record : c.mVantaCabinetSlotsIncoming)
                record.bytes.fill (k);

            for (auto& record : c.mUserImpulseSlotsIncoming[2])
                record.bytes.fill (k);

            c.refreshDeviceLists (0, false);
            c.refreshDeviceLists (3, false);
        }
    });

    const auto whole = [] (const auto& records)
    {
        // Each list is filled with a single value, so one byte that differs from the first proves
        // a mix of two lists.
        const auto first = records[0].bytes[0];

        for (const auto& record : records)
            for (auto byte : record.bytes)
                if (byte != first)
                    return false;

        return true;
    };

    int torn = 0;

    for (int i = 0; i < 2000; ++i)
    {
        torn += whole (c.getVantaCabinetSlots()) ? 0 : 1;
        torn += whole (c.getUserImpulseBank (2)) ? 0 : 1;
    }

    // The thread uses the flag and the controller by reference, and destroying a std::thread that
    // was not joined ends the program, so it is stopped and joined before the test goes on.
    stop = true;
    reader.join();
    EXPECT_EQ (torn, 0);

    // A slot outside the lists reads as an empty record.
    EXPECT_FALSE (c.getVantaCabinetSlot (-1).isUsed());
    // Valid indexes end one below the count, so the count itself is the first one outside.
    EXPECT_FALSE (c.getKRCabinetSlot (MainTraitement::numKRCabinetSlots).isUsed());
    EXPECT_FALSE (c.getUserImpulseSlot (MainTraitement::numUserBanks, 0).isUsed());
}
