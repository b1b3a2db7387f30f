/*
 * Plays the queues built by TransferQueues against a simulated unit and checks the slot order they
 * leave behind. QueueRunner turns each queued operation into a command report, passes it to the
 * unit and counts the end-of-operation answers. Cabinets and user files go through runMemoryQueue,
 * presets through runPresetQueue, because their commands differ. The tests fill the slots with
 * short names, so the resulting order can be compared as one string.
 */
#include <gtest/gtest.h>

#include "SimUnitModel.h"
#include "device/TransferQueues.h"
#include "usb/ReportCodec.h"

#include <cstring>

using namespace ReportCodec;

namespace
{
    /** Sends a manager queue to a simulated unit as the writer frames each request, and
        counts the end-of-operation reports the unit answers with. */
    struct QueueRunner
    {
        // Held by reference: the unit must outlive the runner, and the tests read the results from
        // that same unit.
        SimUnitModel& unit;
        // 0 addresses the cabinets, and a higher number the user bank one below it: 2 means
        // userSlots[1].
        int list = 0;
        // Adds up over all the queues a runner is given and is not reset between them.
        int finished = 0;

        void send (const Report& r)
        {
            for (auto& answer : unit.handle (r))
                if (answer[1] == Type::command && answer[2] == Event::operationFinished)
                    ++finished;
        }

        void runMemoryQueue (const TransferQueue& queue)
        {
            // The queue's order matters: an erase or a move shifts slots, so the numbers in a
            // later operation count on the earlier ones being done.
            for (auto& op : queue)
            {
                Report r {};

                if (op.kind == TransferOperation::kindErase)
                {
                    const uint8_t message[] = { Command::cabinetErase, (uint8_t) op.slot, (uint8_t) list };
                    encodeCommand (r, message, 3);
                }
                else
                {
                    encodeSlotRequest (r, Command::cabinetMove, op.sourceSlot, op.slot, list);
                }

                send (r);
            }
        }

        void runPresetQueue (const TransferQueue& queue)
        {
            for (auto& op : queue)
            {
                Report r {};

                if (op.kind == TransferOperation::kindErase)
                {
                    const uint8_t message[] = { Command::presetErase, (uint8_t) op.slot };
                    encodeCommand (r, message, 2);
                }
                else
                {
                    // Presets have no list to choose, so the list argument is 0. A copy overwrites
                    // its target, while a move shifts the presets between.
                    encodeSlotRequest (r, op.kind == TransferOperation::kindCopy ? Command::presetCopy : Command::presetMove,
                                       op.sourceSlot, op.slot, 0);
                }

                send (r);
            }
        }
    };

    SimUnitModel krUnit (int usedCabinets = 0, int usedUserSlots = 0)
    {
        SimUnitModel::Settings s;
        s.model = SimUnitModel::Model::kr404;
        s.usedCabinets = usedCabinets;
        s.usedUserSlots = usedUserSlots;
        return SimUnitModel (s);
    }

    // The text must fit in N - 3 bytes. The zero fill ends it, and byte 0 set to 1 marks the slot
    // as used.
    template <size_t N>
    void name (std::array<uint8_t, N>& record, const char* text)
    {
        record.fill (0);
        record[0] = 1;
        std::memcpy (record.data() + 3, text, std::strlen (text));
    }

    // Unused slots are skipped, so a gap in the list does not show in the result.
    template <typename Slots>
    juce::String names (const Slots& slots)
    {
        juce::StringArray result;

        for (auto& record : slots)
            if (record[0] == 1)
                result.add (juce::String ((const char*) record.data() + 3));

        return result.joinIntoString (",");
    }

    juce::String presetNames (const SimUnitModel& unit, int count)
    {
        juce::StringArray result;

        for (int i = 0; i < count; ++i)
            result.add (unit.presetNames[(size_t) i]);

        return result.joinIntoString (",");
    }
}

TEST (SimUnitSlots, CabinetListStaysPackedUnderErasesAndMoves)
{
    auto unit = krUnit();
    const char* cabinets[] = { "A", "B", "C", "D", "E", "F" };

    for (int i = 0; i < 6; ++i)
        name (unit.cabinetSlots[(size_t) i], cabinets[i]);

    QueueRunner runner { unit };
    // The target 5 is counted before the move: B and C go in front of F, which stood at index 5.
    runner.runMemoryQueue (TransferQueues::reorderSlots (5, { 1, 2 }));
    EXPECT_EQ (names (unit.cabinetSlots), "A,D,E,B,C,F");
    runner.runMemoryQueue (TransferQueues::reorderSlots (0, { 4, 5 }));
    EXPECT_EQ (names (unit.cabinetSlots), "C,F,A,D,E,B");
    // Both indices refer to the list before the erase: 1 is F and 3 is D. Erasing 1 and then 3
    // without correction would remove E instead of D.
    runner.runMemoryQueue (TransferQueues::eraseSlots ({ 1, 3 }));
    EXPECT_EQ (names (unit.cabinetSlots), "C,A,E,B");
    // names() hides gaps, so the first slot after the four left is checked by itself.
    EXPECT_EQ (unit.cabinetSlots[4][0], 0);
    // Three queues of two operations each, with one end report per operation.
    EXPECT_EQ (runner.finished, 6);
}

TEST (SimUnitSlots, UserBankMovesAndErasesStayInTheirBank)
{
    auto unit = krUnit();
    const char* files[] = { "u0", "u1", "u2", "u3" };

    for (int i = 0; i < 4; ++i)
        name (unit.userSlots[1][(size_t) i], files[i]);

    QueueRunner runner { unit, 2 };
    // Target 4 is one past the last used slot, which moves u0 to the end.
    runner.runMemoryQueue (TransferQueues::reorderSlots (4, { 0 }));
    EXPECT_EQ (names (unit.userSlots[1]), "u1,u2,u3,u0");
    runner.runMemoryQueue (TransferQueues::eraseSlots ({ 0, 1 }));
    EXPECT_EQ (names (unit.userSlots[1]), "u3,u0");
    EXPECT_EQ (names (unit.userSlots[0]), "");
}

TEST (SimUnitSlots, PresetResetAndCopyStayInPlaceMovesShift)
{
    auto unit = krUnit();
    for (int i = 0; i < 8; ++i)
        unit.presetNames[(size_t) i] = "P" + std::to_string (i);

    QueueRunner runner { unit };
    runner.runPresetQueue (TransferQueues::movePresets (6, { 2, 3 }));
    EXPECT_EQ (presetNames (unit, 8), "P0,P1,P4,P5,P2,P3,P6,P7");

    // Slots 5 and 6 are overwritten: P3 and P6 disappear and nothing shifts.
    runner.runPresetQueue (TransferQueues::copyPresets (5, { 0, 1 }));
    EXPECT_EQ (presetNames (unit, 8), "P0,P1,P4,P5,P2,P0,P1,P7");
    // A copy has to carry the parameter block as well as the name.
    EXPECT_EQ (unit.presetBlocks[5], unit.presetBlocks[0]);

    // A reset puts a default name with the slot's zero-based index in place, so the presets behind
    // it do not close up.
    runner.runPresetQueue (TransferQueues::resetPresets ({ 1, 2 }));
    EXPECT_EQ (presetNames (unit, 8), "P0,PRESET 1,PRESET 2,P5,P2,P0,P1,P7");
    EXPECT_EQ (unit.presetNames.size(), 100u);
    EXPECT_EQ (runner.finished, 6);
}
