/*
 * Checks the functions that turn a user's drop, erase or load into an ordered queue of slot
 * operations. Two small models, one for the packed cabinet list and one for the fixed preset
 * slots, play a queue step by step, and the tests compare the resulting names as well as the raw
 * slot numbers. Slot numbers in a queue refer to the list as the earlier steps have left it, so
 * the order of the steps is part of the result. The remaining tests cover names, limits and backup
 * files.
 */
#include <gtest/gtest.h>

#include "device/TransferQueues.h"

#include <vector>

using namespace TransferQueues;

using Pairs = std::vector<std::pair<int, int>>;

namespace
{
    /** The unit's packed cabinet list as the queues expect it to behave: an erase closes the
        gap, a move shifts the slots between, a write past the used slots lands after them. */
    struct PackedSlots
    {
        // The index is the slot number, and there are no empty slots between names.
        juce::StringArray names;

        // Plays the steps in order on the list left by the step before. Kinds other than erase and
        // move are inserts, replace included, because the erases that belong to a replace are
        // steps of their own. The slot is capped at the list size: slot 9 in a list of three names
        // lands at 3.
        void apply (const TransferQueue& queue)
        {
            for (auto& op : queue)
            {
                if (op.kind == TransferOperation::kindErase)
                    names.remove (op.slot);
                else if (op.kind == TransferOperation::kindMove)
                    names.move (op.sourceSlot, op.slot);
                else
                    names.insert (juce::jmin (op.slot, names.size()), op.deviceName);
            }
        }
    };

    /** The unit's 100 preset slots: moves shift, copies overwrite, resets reset in place. */
    struct PresetSlots
    {
        juce::StringArray names;

        PresetSlots()
        {
            for (int i = 0; i < presetSlotCount; ++i)
                names.add ("P" + juce::String (i));
        }

        // A copy reads its source at the moment of the step, so an earlier step that overwrote the
        // source changes the result. Replace and write steps leave the names as they are.
        void apply (const TransferQueue& queue)
        {
            for (auto& op : queue)
            {
                if (op.kind == TransferOperation::kindMove)
                    names.move (op.sourceSlot, op.slot);
                else if (op.kind == TransferOperation::kindCopy)
                    names.set (op.slot, names[op.sourceSlot]);
                else if (op.kind == TransferOperation::kindErase)
                    names.set (op.slot, "Init");
            }
        }
    };

    // One letter per slot from A on, so a joined string shows the whole order at a glance; n up to
    // 26 stays within the capitals.
    juce::StringArray letters (int n)
    {
        juce::StringArray s;

        for (int i = 0; i < n; ++i)
            s.add (juce::String::charToString ((juce::juce_wchar) ('A' + i)));

        return s;
    }

    // Destination first, source second. Erases show 0 as their source.
    Pairs slotPairs (const TransferQueue& q)
    {
        Pairs pairs;

        for (auto& op : q)
            pairs.push_back ({ op.slot, op.sourceSlot });

        return pairs;
    }
}

TEST (TransferQueues, DeviceNameRule)
{
    struct Case { juce::String input, expected; };
    // Each refused character becomes one space, with no trimming or merging: "Crunch-2 [old]"
    // keeps its hyphen and ends in a space. The accented letter is two bytes but one character, so
    // it gives one space. Long names are cut to 58 characters.
    const Case cases[] = {
        { "Room (B) mix", "Room  B  mix" },
        { "Crunch-2 [old]", "Crunch-2  old " },
        { juce::String::repeatedString ("a", 70), juce::String::repeatedString ("a", 58) },
        { juce::CharPointer_UTF8 ("Caf\xc3\xa9 4x12"), "Caf  4x12" },
        { "", "" },
    };

    for (auto& c : cases)
        EXPECT_EQ (sanitiseDeviceName (c.input), c.expected) << c.input;

    // The extension is dropped before the rule applies, and the inner dot then becomes a space.
    EXPECT_EQ (deviceNameForFile (juce::File ("/tmp/My.Cab v2.wav")), "My Cab v2");
}

TEST (TransferQueues, MemoryReorderKeepsTheDraggedOrder)
{
    // The target is counted in the list as it was before the drag; the moves are numbered for the
    // list as it is when each one runs.
    struct Case { int target; juce::Array<int> slots; juce::String expected; Pairs moves; };
    // First row, from ABCDEFGH: C goes from 2 to 5, giving ABDEFCGH. D has slid into slot 2, so
    // the same move again gives ABEFCDGH. Third row: once B has left slot 1, E sits at 3 instead
    // of 4. Moves towards the front keep their sources and raise the target by one each time.
    const Case cases[] = {
        { 6, { 2, 3 }, "ABEFCDGH", { { 5, 2 }, { 5, 2 } } },
        { 2, { 6, 7 }, "ABGHCDEF", { { 2, 6 }, { 3, 7 } } },
        { 8, { 1, 4 }, "ACDFGHBE", { { 7, 1 }, { 7, 3 } } },
        { 0, { 3, 5 }, "DFABCEGH", { { 0, 3 }, { 1, 5 } } },
    };

    for (auto& c : cases)
    {
        const auto queue = reorderSlots (c.target, c.slots);
        EXPECT_EQ (slotPairs (queue), c.moves) << c.target;

        PackedSlots unit { letters (8) };
        unit.apply (queue);
        EXPECT_EQ (unit.names.joinIntoString (""), c.expected) << c.target;

        // Building a queue must not mark a step as begun; progress is recorded later, as the steps
        // run.
        for (auto& op : queue)
            EXPECT_EQ (op.status, TransferOperation::statusQueued);
    }
}

TEST (TransferQueues, MemoryEraseInsertAndReplaceLeaveTheOthersInPlace)
{
    PackedSlots unit { letters (8) };
    // The first erase closes its gap, so the row that was at 7 is at 6 when its turn comes.
    const auto erase = eraseSlots ({ 3, 7 });
    EXPECT_EQ (slotPairs (erase), (Pairs { { 3, 0 }, { 6, 0 } }));
    unit.apply (erase);
    EXPECT_EQ (unit.names.joinIntoString (""), "ABCEFG");

    const juce::Array<juce::File> files { juce::File ("/a/x.wav"), juce::File ("/a/y.wav"), juce::File ("/a/z.wav") };
    const juce::StringArray names { "x", "y", "z" };
    unit.apply (insertFiles (1, files, names));
    EXPECT_EQ (unit.names.joinIntoString (","), "A,x,y,z,B,C,E,F,G");

    // Two files over the last used row and the free one after it: one erase, two writes.
    const auto replace = replaceFiles (8, 9, { files[0], files[1] }, { "p", "q" });
    // The list has nine names, so slot 8 is the last used row and slot 9 has nothing to erase.
    ASSERT_EQ (replace.size(), 3);
    EXPECT_EQ (replace[0].kind, TransferOperation::kindErase);
    EXPECT_EQ (replace[0].slot, 8);
    // The writes start in the state that follows an erase, as their erase is already a separate
    // step ahead of them. From the queued state a replace would first send an erase of its own.
    for (int k = 1; k < 3; ++k)
    {
        EXPECT_EQ (replace[k].kind, TransferOperation::kindReplace);
        EXPECT_EQ (replace[k].status, TransferOperation::statusEraseSent);
        EXPECT_EQ (replace[k].slot, 7 + k);
    }
    unit.apply (replace);
    EXPECT_EQ (unit.names.joinIntoString (","), "A,x,y,z,B,C,E,F,p,q");

    // Two files over slot 2 of a full list: two erases of slot 2, then the writes.
    PackedSlots full { letters (5) };
    // The first erase removes C, D slides into slot 2 and goes with the second, leaving A,B,E. The
    // writes then put p at 2 and q at 3, which pushes E to the end.
    full.apply (replaceFiles (2, 5, { files[0], files[1] }, { "p", "q" }));
    EXPECT_EQ (full.names.joinIntoString (","), "A,B,p,q,E");
}

TEST (TransferQueues, MemoryRefusalsAndClashNames)
{
    // The first number must stay within both of the others: 4 fails against 3, and 51 fails
    // against 50 although 60 would hold it.
    EXPECT_TRUE (insertFits (3, 50, 3));
    EXPECT_FALSE (insertFits (4, 50, 3));
    EXPECT_FALSE (insertFits (51, 50, 60));
    // Here the first and last numbers add up: 47 and 3 reach the 50 exactly, 47 and 4 pass it.
    EXPECT_TRUE (replaceFits (3, 50, 47));
    EXPECT_FALSE (replaceFits (4, 50, 47));

    const juce::StringArray unit { "A", "B", "C", "D" };
    // Two rows from slot 1 give up B and C, so these names no longer count as a clash. With the
    // last argument true no name is given up.
    EXPECT_EQ (namesKeptByDrop (unit, 1, 2, false), (juce::StringArray { "A", "D" }));
    EXPECT_EQ (namesKeptByDrop (unit, 1, 2, true), unit);
}

TEST (TransferQueues, CorruptedSlotsAreCleanedFromTheLastDown)
{
    // The second marker ends in spaces and must still be recognised.
    PackedSlots unit { { "A", "Corrupted", "B", "Corrupted  ", "C" } };
    const auto queue = cleanCorruptedSlots (unit.names);
    // The highest slot goes first, so the lower number stays right without correction. Erasing
    // slot 1 first would move the other marker from 3 to 2.
    EXPECT_EQ (slotPairs (queue), (Pairs { { 3, 0 }, { 1, 0 } }));
    unit.apply (queue);
    EXPECT_EQ (unit.names.joinIntoString (""), "ABC");
}

TEST (TransferQueues, FactoryCabinetsFoundByNameAndMissingNamed)
{
    // The bracketed name matches the catalogue file with spaces in place of the brackets, so the
    // comparison has to use the device form of the name. The third name has no file and must be
    // reported.
    const juce::StringArray factory { "1x12 Blue", "4x12 (Green)", "2x10 Gone" };
    const juce::Array<juce::File> catalogue { juce::File ("/c/4x12  Green .rmp"), juce::File ("/c/1x12 Blue.rmp") };

    juce::StringArray missing;
    const auto fresh = loadFactoryCabinets (3, factory, { "X", "Y" }, catalogue, missing);
    EXPECT_EQ (missing, juce::StringArray { "2x10 Gone" });
    // With 3 as the first argument, the two cabinets on the unit are erased and the two found
    // files written. The writes follow the factory list, not the catalogue, which holds them the
    // other way round.
    ASSERT_EQ (fresh.size(), 4);
    EXPECT_EQ (fresh[0].kind, TransferOperation::kindErase);
    EXPECT_EQ (fresh[1].kind, TransferOperation::kindErase);
    EXPECT_EQ (fresh[2].file, catalogue[1]);
    EXPECT_EQ (fresh[2].deviceName, "1x12 Blue");
    EXPECT_EQ (fresh[3].file, catalogue[0]);
    EXPECT_EQ (fresh[3].slot, 1);

    missing.clear();
    const auto topUp = loadFactoryCabinets (1, factory, { "1x12 Blue" }, catalogue, missing);
    // With 1 as the first argument, nothing is erased and "1x12 Blue" is already there, so the one
    // step left is the green cabinet.
    ASSERT_EQ (topUp.size(), 1);
    EXPECT_EQ (topUp[0].file, catalogue[0]);
}

TEST (TransferQueues, NamesOnTheUnitFollowTheFinishedStepsOnly)
{
    // Takes the step by value and returns the changed copy, so it can wrap a step inside the table
    // below.
    auto done = [] (TransferOperation op) { op.status = TransferOperation::statusDone; return op; };
    auto step = [] (int kind, int slot, int source, const juce::String& name)
    {
        TransferOperation op;
        op.kind = kind;
        op.slot = slot;
        op.sourceSlot = source;
        op.deviceName = name;
        op.status = TransferOperation::statusQueued;
        return op;
    };

    struct Case { const char* label; TransferQueue queue; juce::String after; };
    // Each row starts from A,B,C. In the fourth, erasing slot 1 leaves A,C and writing N at 0
    // gives N,A,C. In the last, slot 9 is far past the end and N simply follows C.
    const Case cases[] = {
        { "queued steps change nothing", { step (0, 0, 0, {}), step (2, 0, 0, "N") }, "A,B,C" },
        { "erases close their gap", { done (step (0, 0, 0, {})), done (step (0, 0, 0, {})) }, "C" },
        { "a move shifts the slots between", { done (step (1, 2, 0, {})) }, "B,C,A" },
        { "writes push the rest down", { done (step (0, 1, 0, {})), done (step (2, 0, 0, "N")) }, "N,A,C" },
        { "a write past the end lands last", { done (step (3, 9, 0, "N")) }, "A,B,C,N" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (namesAfterDoneSteps ({ "A", "B", "C" }, c.queue).joinIntoString (","), c.after) << c.label;
}

TEST (TransferQueues, PresetMovesAndCopies)
{
    struct Case { bool copy; int target; juce::Array<int> slots; Pairs ops; juce::String first8; };
    // Towards the back, the last slot is handled first: P3 goes to 5, then P2 to 4. In the last
    // row the copy overlaps its source, so P3 is copied to 4 before P2 overwrites slot 3; the
    // other order would leave P2 in both. Towards the front, the first slot goes first for the
    // same reason.
    const Case cases[] = {
        { false, 6, { 2, 3 }, { { 5, 3 }, { 4, 2 } }, "P0 P1 P4 P5 P2 P3 P6 P7" },
        { false, 2, { 6, 7 }, { { 2, 6 }, { 3, 7 } }, "P0 P1 P6 P7 P2 P3 P4 P5" },
        { true, 5, { 2, 3 }, { { 6, 3 }, { 5, 2 } }, "P0 P1 P2 P3 P4 P2 P3 P7" },
        { true, 0, { 2, 3 }, { { 0, 2 }, { 1, 3 } }, "P2 P3 P2 P3 P4 P5 P6 P7" },
        { true, 3, { 2, 3 }, { { 4, 3 }, { 3, 2 } }, "P0 P1 P2 P2 P3 P5 P6 P7" },
    };

    for (auto& c : cases)
    {
        const auto queue = c.copy ? copyPresets (c.target, c.slots) : movePresets (c.target, c.slots);
        EXPECT_EQ (slotPairs (queue), c.ops) << c.target;

        PresetSlots unit;
        unit.apply (queue);
        EXPECT_EQ (juce::StringArray (unit.names.begin(), 8).joinIntoString (" "), c.first8) << c.target;
    }

    // Three copies from 98 would need slot 100, one past the last, and the whole request is
    // refused rather than shortened. From 97 they end exactly at 99.
    EXPECT_TRUE (copyPresets (98, { 2, 3, 4 }).isEmpty());
    EXPECT_EQ (copyPresets (97, { 2, 3, 4 }).size(), 3);
}

TEST (TransferQueues, PresetWritesResetsAndBackups)
{
    // The three files fill the last three slots, 97 to 99, in the order given.
    const auto writes = writePresetFiles (97, { juce::File ("/p/a.cvn"), juce::File ("/p/b.cvn"), juce::File ("/p/c.cvn") });
    ASSERT_EQ (writes.size(), 3);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ (writes[k].kind, TransferOperation::kindReplace);
        EXPECT_EQ (writes[k].slot, 97 + k);
    }
    EXPECT_EQ (writes[2].file, juce::File ("/p/c.cvn"));

    PresetSlots unit;
    // Reset slots keep their place, so the numbers need no correction, unlike erases in the packed
    // list.
    unit.apply (resetPresets ({ 1, 4 }));
    EXPECT_EQ (juce::StringArray (unit.names.begin(), 6).joinIntoString (" "), "P0 Init P2 P3 Init P5");

    // A backup reads from the unit: the preset's slot is the source, and the second file carries
    // the folder to write to.
    const auto backups = backupPresets ({ 7, 9 }, juce::File ("/b"));
    ASSERT_EQ (backups.size(), 2);
    EXPECT_EQ (backups[1].kind, TransferOperation::kindWrite);
    EXPECT_EQ (backups[1].sourceSlot, 9);
    EXPECT_EQ (backups[1].secondFile, juce::File ("/b"));
}

TEST (TransferQueues, PresetBackupFileNamesStayInTheFolder)
{
    const juce::File folder ("/home/u/presets");
    // An empty expected name stands for a refusal, which presetBackupFile reports as an empty
    // File.
    struct Case { juce::String name; juce::String expected; };
    // Both kinds of slash become spaces, so a name cannot lead into another folder. Outer spaces
    // are trimmed, and a name with nothing left but dots or spaces gives no file.
    const Case cases[] = {
        { "Clean   ", "Clean.cvn" },
        { "../../etc/passwd", ".. .. etc passwd.cvn" },
        { "a/b\\c", "a b c.cvn" },
        { "..", "" },
        { " . ", "" },
        { "   ", "" },
    };

    for (auto& c : cases)
    {
        const auto file = presetBackupFile (folder, c.name);
        EXPECT_EQ (file == juce::File() ? juce::String() : file.getFileName(), c.expected) << c.name;
        if (file != juce::File())
        {
            EXPECT_EQ (file.getParentDirectory(), folder);
        }
    }
}

TEST (TransferQueues, RenameForAllCountsFromTwo)
{
    juce::TemporaryFile temp;
    // The temporary file only supplies a location. The random suffix keeps the folder apart from
    // one left by another run.
    const auto folder = temp.getFile().getSiblingFile ("rename-siblings-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    ASSERT_TRUE (folder.createDirectory());
    const auto clean = folder.getChildFile ("Clean.cvn");
    ASSERT_TRUE (clean.replaceWithText ("x"));

    // "Clean.cvn" itself exists, so counting starts at 2. Creating that file as well makes the
    // next call move on to 3.
    EXPECT_EQ (firstFreeSibling (clean).getFileName(), "Clean (2).cvn");
    ASSERT_TRUE (folder.getChildFile ("Clean (2).cvn").replaceWithText ("x"));
    EXPECT_EQ (firstFreeSibling (clean).getFileName(), "Clean (3).cvn");
    // The temporary file object cleans up its own file but not this sibling folder.
    folder.deleteRecursively();
}
