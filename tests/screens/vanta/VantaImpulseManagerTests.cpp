// The Vanta memory manager against a simulated Vanta in-process: each drop, reorder and erase
// becomes exactly the queue and the unit's requests it should, the unit ends holding what the
// list then shows, and a unit that goes away leaves no entry claimed done that it did not do.
#include "screens/vanta/VantaMemoryFixture.h"

#include "app/ShellState.h"
#include "ui/DialogRunner.h"
#include "ui/RenameDialogComponent.h"

//==============================================================================
TEST (VantaMemoryLists, SlotRecordsGiveTheListRows)
{
    std::array<CabinetSlotRecord, 32> cabinets {};
    auto name = [] (auto& record, const char* n, uint8_t status)
    {
        // Clearing the whole record first also supplies the zero after the name, which the copy
        // below leaves out, and wipes any size code or kind set before.
        record.bytes.fill (0);
        record.bytes[0] = status;
        std::memcpy (record.bytes.data() + 3, n, std::strlen (n));
    };

    // Full: 32 rows, no hint row, no free slot.
    for (size_t i = 0; i < 32; ++i)
        name (cabinets[i], "CAB", 1);

    // Set after the loop, as naming a slot clears its record. Code 22 is shown as " -- ", while
    // code 3 takes its text from the size table; slot 4 keeps kind 0 and so reads "Guitar".
    cabinets[4].bytes[CabinetSlotRecord::sizeCodeOffset] = 22;
    cabinets[5].bytes[CabinetSlotRecord::sizeCodeOffset] = 3;
    cabinets[5].bytes[CabinetSlotRecord::kindOffset] = 1;
    int empty = -1;
    auto rows = VantaImpulseManager::cabinetRows (cabinets.data(), 32, empty);
    EXPECT_EQ (rows.size(), 32);
    // The count of free slots, started at -1 so that a 0 here was really written by the call.
    EXPECT_EQ (empty, 0);
    EXPECT_EQ (rows[4].sizeName, " -- ");
    EXPECT_EQ (rows[5].sizeName, juce::String (cabinetSizeNames[3]));
    EXPECT_EQ (rows[5].category, "Bass");
    EXPECT_EQ (rows[4].category, "Guitar");

    // A status of 2 ends the list even with names after it; a free slot gives the hint row.
    name (cabinets[3], "END", 2);
    // The slot with status 2 is not listed itself, so rows 0 to 2 remain. It gives no hint row,
    // and nothing from it on counts as free.
    rows = VantaImpulseManager::cabinetRows (cabinets.data(), 32, empty);
    EXPECT_EQ (rows.size(), 3);
    EXPECT_EQ (empty, 0);
    name (cabinets[3], "", 0);
    // Slots 4 to 31 still carry status 1, yet the list stops at the first free slot: three names
    // plus the hint row make 4, and the free count is 32 - 3 = 29.
    rows = VantaImpulseManager::cabinetRows (cabinets.data(), 32, empty);
    ASSERT_EQ (rows.size(), 4);
    EXPECT_EQ (rows[3].kind, ListBoxItem::kindSectionHeader);
    EXPECT_EQ (rows[3].name, "Drop your local cabinets here.");
    EXPECT_EQ (empty, 29);

    // In a bank, 255 is free as well as 0.
    std::array<UserImpulseSlotRecord, 128> bank {};
    name (bank[0], "U0", 1);
    // The name is ignored under status 255, so only "U0" is listed and 128 - 1 = 127 slots are
    // free.
    name (bank[1], "U1", 255);
    rows = VantaImpulseManager::userRows (bank.data(), 128, empty);
    ASSERT_EQ (rows.size(), 2);
    EXPECT_EQ (rows[0].kind, ListBoxItem::kindNameOnly);
    EXPECT_EQ (rows[1].name, "Drop your local user files here.");
    EXPECT_EQ (empty, 127);
}

TEST (VantaMemoryLists, SortIsStableAndIgnoresCase)
{
    ListItemArray rows;

    for (auto* n : { "beta", "Alpha", "alpha", "BETA", "gamma" })
    {
        ListBoxItem row;
        row.name = n;
        row.slot = rows.size();
        rows.add (row);
    }

    // The last index is inclusive.
    VantaImpulseManager::sortRows (rows, 0, rows.size() - 1);
    juce::StringArray order;

    for (auto& r : rows)
        order.add (r.name);

    // Equal names keep the order they were added in: "Alpha" came before "alpha" and "beta" before
    // "BETA".
    EXPECT_EQ (order.joinIntoString (","), "Alpha,alpha,beta,BETA,gamma");
}

//==============================================================================
TEST_F (VantaMemoryLive, TheDeleteKeyErasesTheSelectedRows)
{
    open (eightNames, {});
    auto& list = screen->mDeviceList;

    // The last argument keeps the rows already selected, so the three add up to one selection.
    for (int r : { 3, 6, 7 })
        list.selectRow (r, true, false);

    // The answer has to be waiting before the key is pressed, because the question is asked and
    // answered inside keyPressed. Exit code 0 goes on with the erase.
    DialogRunner::scriptExitCode (0);
    EXPECT_TRUE (screen->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey), &list));
    // The first erase has gone to the unit as the answer came.
    EXPECT_EQ (queue(), (std::vector<Op> { { 0, 3, 0, 2 }, { 0, 5, 0, 1 }, { 0, 5, 0, 1 } }));
    ASSERT_TRUE (runQueue());
    EXPECT_EQ (unitNames (-1), "C0,C1,C2,C4,C5");
    EXPECT_EQ (listNames(), "C0,C1,C2,C4,C5");
    // Each erase closes the gap, so later slots are named as they stand by then: once slot 3 is
    // gone, old row 6 is at 5, and once that is gone, old row 7 is at 5 too.
    EXPECT_EQ (commands().joinIntoString (" "), "[108, 3, 0] [108, 5, 0] [108, 5, 0] [14] [8, 0]");
}

TEST_F (VantaMemoryLive, ErasingAskedFromTheComputerSideIsRefused)
{
    open (eightNames, {});
    screen->mDeviceList.selectRow (1);
    DialogRunner::scriptExitCode (1);
    screen->confirmErase();
    EXPECT_TRUE (screen->mQueue.isEmpty());
    // No answer left over proves that a window did open and took the 1, so the queue is not empty
    // merely because nothing was asked.
    EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);
}

TEST_F (VantaMemoryLive, RefusalsQueueNothing)
{
    juce::StringArray thirtyOne;
    for (int i = 0; i < 31; ++i)
        thirtyOne.add ("C" + juce::String (i));

    // C0 to C30 fill slots 0 to 30, which leaves slot 31 as the only free one.
    open (thirtyOne, {});

    // Each refusal is told in a window ("Ok").
    for (int i = 0; i < 3; ++i)
        DialogRunner::scriptExitCode (1);

    // Three cabinets on occupied row 30: only slots 30 and 31 remain from there.
    dropCabinets ({ "X", "Y", "Z" }, 30, false);
    // The drop only waits on the list; the tick is what examines it and opens the window.
    screen->tick();
    EXPECT_TRUE (screen->mQueue.isEmpty());
    // A refused drop must be cleared as well, or the next tick would take it again.
    EXPECT_FALSE (screen->mDeviceList.mDropped);

    // Two cabinets inserted into one free slot.
    dropCabinets ({ "X", "Y" }, 31, true);
    screen->tick();
    EXPECT_TRUE (screen->mQueue.isEmpty());

    // A cabinet already on the unit.
    dropCabinets ({ "C4" }, 31, true);
    // The name alone decides: there is a free slot for it, so room is not the reason.
    screen->tick();
    EXPECT_TRUE (screen->mQueue.isEmpty());

    // "No" to the replacement.
    DialogRunner::scriptExitCode (1);
    dropCabinets ({ "X" }, 3, false);
    // "X" is new to the unit and needs a single slot, so only the answer stops this one.
    screen->tick();
    EXPECT_TRUE (screen->mQueue.isEmpty());

    // Four drops, four windows, four answers: a refusal that showed no window would leave one
    // over.
    EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);
    EXPECT_TRUE (commands().isEmpty());
}

TEST_F (VantaMemoryLive, NameClashesInABankFollowTheAnswers)
{
    struct Case
    {
        const char* name;
        // One exit code for each window expected, in order: 0 renames, 1 renames all, 2 skips, 3
        // skips all. After a 1 or a 3 no further window opens, so those lists hold a single
        // answer.
        std::vector<int> answers;
        const char* unitAfter;
    };

    // Two files clash with the bank ("U0" and "U1"), and the last two share one sanitised name.
    const Case cases[] = {
        { "rename each", { 0, 0, 0 }, "U0,U1,U0 new,U1 new,N A,N_A new" },
        { "rename all", { 1 }, "U0,U1,U0 1,U1 1,N A,N A 1" },
        { "skip one, rename the rest", { 2, 0, 0 }, "U0,U1,U1 new,N A,N_A new" },
        { "skip all", { 3 }, "U0,U1,N A" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every case needs a fresh bank, or the names written by the case before would clash too.
        // The screen goes first, then the controller it works with, then the units.
        screen.reset();
        destroyController();
        units.clear();
        open ({}, { "U0", "U1" });
        showBank (0);

        for (int answer : c.answers)
            DialogRunner::script ({ [answer] (juce::Component& w)
            {
                // The cast is to a reference, so any other kind of window throws here instead of
                // passing unnoticed.
                auto& dialog = dynamic_cast<RenameDialogComponent&> (w);
                // A typed name is stored as given: "N_A" becomes "N_A new", underscore included.
                // Under "rename all" the clashes after the first get their number without a
                // window, from the sanitised name: "N A 1".
                if (answer == 0)
                    dialog.mResult = dialog.mOriginalName + " new";
                else if (answer == 1)
                    dialog.mResult = dialog.makeUniqueName (dialog.mOriginalName);
            }, answer });

        const juce::Array<juce::File> files { impulseFile ("U0.wav"), impulseFile ("U1.wav"), impulseFile ("N+A.wav"),
                                              impulseFile ("N_A.wav") };
        dropFiles (files, 2, false);
        screen->tick();
        // Checked before the queue runs: all clashes are settled while the drop is taken, none
        // during the writing.
        EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);
        ASSERT_TRUE (runQueue (15000));
        EXPECT_EQ (unitNames (0), c.unitAfter);
        EXPECT_EQ (listNames(), c.unitAfter);
    }
}

TEST_F (VantaMemoryLive, TwoCabinetsWithOneSanitisedNameAskForARename)
{
    open ({ "C0" }, {});
    // Both names below turn into "My Box 1 " once each bracket becomes a space. The first keeps
    // it, and the window asks about the second.
    DialogRunner::script ({ [] (juce::Component& w) { dynamic_cast<RenameDialogComponent&> (w).mResult = "My Box 3"; }, 0 });
    dropCabinets ({ "My Box(1)", "My Box)1(" }, 1, true);
    screen->tick();
    EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);
    ASSERT_EQ (screen->mQueue.size(), 2);
    EXPECT_EQ (screen->mQueue[0].deviceName, "My Box 1 ");
    EXPECT_EQ (screen->mQueue[1].deviceName, "My Box 3");
    ASSERT_TRUE (runQueue());
    EXPECT_EQ (unitNames (-1), "C0,My Box 1 ,My Box 3");
    // Renaming touches only the name given to the unit; the file is still read under its own name,
    // brackets and all.
    EXPECT_EQ (device.calls.joinIntoString ("|"), "My Box(1).rmp 0 1 My Box 1 |My Box)1(.rmp 0 2 My Box 3");
}

TEST_F (VantaMemoryLive, CorruptedSlotsAreCleanedWhenTheScreenOpens)
{
    open ({ "C0", "Corrupted", "C2", "Corrupted" }, {});
    // The last corrupted slot goes first. Erasing slot 1 first would move the other from 3 to 2,
    // and its queued number would then point at the wrong slot.
    EXPECT_EQ (queue(), (std::vector<Op> { { 0, 3, 0, 1 }, { 0, 1, 0, 1 } }));
    screen->tick();
    EXPECT_EQ (screen->mAction.getText(), "CLEANING...");
    ASSERT_TRUE (runQueue());
    EXPECT_EQ (unitNames (-1), "C0,C2");
    EXPECT_EQ (commands().joinIntoString (" "), "[108, 3, 0] [108, 1, 0] [14] [8, 0]");
}

TEST_F (VantaMemoryLive, APendingUserFileOpensTheFirstBankWithRoomAndIsWrittenThere)
{
    juce::File pending;
    open ({}, {}, [&] (MainTraitement& c)
    {
        pending = impulseFile ("Pending.wav");
        c.mFileToStore = pending;
        // Bank 0 is full, bank 1 has room from slot 1.
        for (int s = 0; s < 128; ++s)
            setName (c.mUserImpulseSlots[0][(size_t) s].bytes, "F" + juce::String (s));
        setName (c.mUserImpulseSlots[1][0].bytes, "B1");
    });

    // The mode is the bank plus one, 0 being the cabinet memory, so 2 is bank 1.
    EXPECT_EQ (screen->mMode, 2);
    EXPECT_TRUE (screen->mBrowser->isVisible());
    EXPECT_EQ (screen->mLocalLabel.getText(), "Local user files");
    // Slot 1 is the first free one after "B1". No tick has run since opening, so the entry is
    // queued but not yet started.
    EXPECT_EQ (queue(), (std::vector<Op> { { 2, 1, 0, 1 } }));
    EXPECT_EQ (screen->mQueue[0].file, pending);
    // The controller gives the file up once it is queued, so a screen opened later does not store
    // it again.
    EXPECT_EQ (MainTraitement::getInstance()->mFileToStore, juce::File());
    EXPECT_TRUE (screen->mCloseWhenDone);
}

TEST_F (VantaMemoryLive, AutoLoadWritesTheDefaultsWithoutOverwriting)
{
    struct Case { int mode; const char* unitAfter; std::vector<Op> queued; };
    const Case cases[] = {
        // Mode 1: D1 is there; D0 and D2 go to the free slots from the first, not over slot 0.
        { 1, "D1,X,D0,D2", { { 2, 2, 2, 1 }, { 2, 3, 3, 1 } } },
        // Mode 3: the unit is emptied first.
        { 3, "D0,D1,D2", { { 0, 0, 0, 1 }, { 0, 0, 0, 1 }, { 2, 0, 0, 1 }, { 2, 1, 1, 1 }, { 2, 2, 2, 1 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        screen.reset();
        destroyController();
        units.clear();
        open ({ "D1", "X" }, {}, [&] (MainTraitement& controller)
        {
            controller.mLaunchedForUnit = c.mode;
            controller.mVantaDefaultCabinets[0] = { "D0", "D1", "D2" };
        });

        // "Other" is on the computer but not among the defaults, so it must never be queued. The
        // files are real because a write whose file is missing fails.
        for (auto* n : { "D0", "D1", "D2", "Other" })
        {
            ListBoxItem row;
            row.name = n;
            row.file = dataDir.getFolder().getChildFile (juce::String (n) + ".rmp");
            row.file.replaceWithText ("cabinet");
            screen->mLocalList.mRows.add (row);
        }

        screen->queueDefaultCabinets();
        // In mode 3 both erases name slot 0: with "D1" gone, "X" has moved up into it.
        EXPECT_EQ (queue(), c.queued);
        EXPECT_TRUE (screen->mCloseWhenDone);
        // Raised by hand so that the check after the run shows that finishing the queue lowers it.
        ShellState::memoryManagerRequested = true;
        ASSERT_TRUE (runQueue());
        EXPECT_EQ (unitNames (-1), c.unitAfter);
        EXPECT_FALSE (ShellState::memoryManagerRequested);
    }
}

TEST_F (VantaMemoryLive, AWriteThatCannotStartIsNamedAndTheQueueGoesOn)
{
    open ({ "C0" }, {});
    dropCabinets ({ "A", "B" }, 1, true);

    // The first file goes between the drop and its processing.
    ASSERT_TRUE (dataDir.getFolder().getChildFile ("A.rmp").deleteFile());
    screen->tick();
    // The missing file is noticed only when its turn comes, so both entries are queued at this
    // point.
    ASSERT_EQ (screen->mQueue.size(), 2);

    ASSERT_TRUE (runQueue());
    EXPECT_EQ (unitNames (-1), "C0,B");
    ASSERT_EQ (shownMessages.size(), 1);
    // Messages number the slots from 1: slot 1 is told as 2.
    EXPECT_TRUE (shownMessages[0].contains ("2 A: the file is missing")) << shownMessages[0];
}

TEST_F (VantaMemoryLive, APulledCableStopsTheQueueAndSaysWhatWasDone)
{
    open ({}, { "U0" });
    showBank (0);
    const juce::Array<juce::File> files { impulseFile ("A.wav"), impulseFile ("B.wav"), impulseFile ("C.wav") };
    dropFiles (files, 1, false);
    screen->tick();
    ASSERT_EQ (screen->mQueue.size(), 3);

    // The second transfer loses the unit part-way.
    int landed = 0;
    ASSERT_TRUE (eventually ([&]
    {
        screen->tick();
        pass();
        unit->withModel ([&] (SimUnitModel& m) { landed = m.landedCount; });
        return landed == 1;
    }, 8000));
    // Set only once the first file has landed, or the fault would strike that one. Pieces count
    // from 0, so 2 is the third piece.
    unit->withModel ([] (SimUnitModel& m) { m.transferFault = { SimUnitModel::TransferFault::Kind::vanishAtPiece, 2 }; });
    const auto sentBefore = unit->receivedReports().size();

    ASSERT_TRUE (eventually ([&] { screen->tick(); if (findUsbWriteThread() != nullptr) pass(); return screen->mQueue.isEmpty(); }, 8000));
    ASSERT_EQ (shownMessages.size(), 1) << shownMessages.joinIntoString ("\n--\n");
    // The line break after "2 A" pins that the list of written files ends there.
    EXPECT_TRUE (shownMessages[0].contains ("Written: 2 A\n")) << shownMessages[0];
    EXPECT_TRUE (shownMessages[0].contains ("Not written: 3 B, 4 C")) << shownMessages[0];
    EXPECT_TRUE (screen->mDeviceList.isEnabled());
    EXPECT_TRUE (screen->mCloseButton.isEnabled());

    // Nothing is sent after the loss, and the unit holds the first file only, nothing partial.
    for (int i = 0; i < 5; ++i)
        screen->tick();

    // The count was taken before the second transfer was cut, so its own reports fall in here too;
    // the bound leaves room for them.
    EXPECT_LE (unit->receivedReports().size(), sentBefore + 200);
    EXPECT_TRUE (screen->mQueue.isEmpty());
    EXPECT_EQ (unitNames (0), "U0,A");
}

TEST_F (VantaMemoryLive, SilentUnitHitsTheTimeOut)
{
    open (eightNames, {});
    screen->mDeviceList.selectRow (2);
    DialogRunner::scriptExitCode (0);
    // Silenced before the erase is asked, so the request goes out and no reply ever comes.
    unit->setSilent (true);
    screen->confirmErase();
    screen->tick();
    pass();
    ASSERT_EQ (screen->mQueue.size(), 1);

    // The limit is strict: at exactly 10000 ms the screen still waits, and one more millisecond
    // ends it. The test moves the clock itself, so no real time passes.
    now += 10000;
    screen->tick();
    EXPECT_FALSE (screen->mQueue.isEmpty());
    now += 1;
    screen->tick();
    EXPECT_TRUE (screen->mQueue.isEmpty());
    ASSERT_EQ (shownMessages.size(), 1) << shownMessages.joinIntoString ("\n--\n");
    // Without a reply the screen cannot know whether the unit erased the slot, so the message
    // claims neither.
    EXPECT_TRUE (shownMessages[0].contains ("Erase asked, not confirmed: 3 C2")) << shownMessages[0];
}

//==============================================================================
TEST (VantaMemoryQueue, RemainingTimeFollowsTheVantaDurations)
{
    // The estimates read this variable through the lambda, so adding to it is how time passes
    // here.
    juce::int64 now = 100000;
    RemainingTimeEstimate estimate ([&] { return now; }, RemainingTimeEstimate::vantaRules());
    TransferQueue queue;

    for (int i = 0; i < 4; ++i)
    {
        TransferOperation op;
        op.kind = TransferOperation::kindWrite;
        queue.add (op);
    }

    estimate.noteQueueRunning();
    now += 5000;
    EXPECT_FALSE (estimate.tick (queue, 0.0, true, false).has_value());   // nothing in the first five seconds

    // User bank: four nominal writes are 1.6 s, already past: shown as zero.
    now += 1;
    // Four writes at 0.4 s each make 1.6 s against 5.001 s gone; the difference is held at zero,
    // not shown as negative.
    EXPECT_EQ (estimate.tick (queue, 0.1, true, false), juce::String ("Remaining time : 0min 0s"));

    RemainingTimeEstimate cabinets ([&] { return now; }, RemainingTimeEstimate::vantaRules());
    cabinets.noteQueueRunning();
    now += 6000;
    // Cabinets: 48 s nominal, 6 s gone.
    EXPECT_EQ (cabinets.tick (queue, 0.0, false, false), juce::String ("Remaining time : 0min 42s"));

    // A measured write of 20 s counts for the writes after it.
    RemainingTimeEstimate measured ([&] { return now; }, RemainingTimeEstimate::vantaRules());
    measured.noteQueueRunning();
    now += 20000;
    measured.measureStep (queue.getReference (0));
    // Three writes remain at the measured 20 s each, which makes 60 s. The last argument selects
    // the form with the percentage, 0.25 being shown as 25%.
    EXPECT_EQ (measured.tick (queue, 0.25, false, true), juce::String ("25%        1min 0s left"));
}

TEST_F (VantaMemoryLive, TheUserFileSearchMatchesThePathIgnoringCase)
{
    open ({}, {});
    struct Case { const char* search; const char* path; bool shown; };
    const Case cases[] = {
        { "", "/x/Room.wav", true },
        { "room", "/x/BIG ROOM.wav", true },          // letter case ignored
        { "vintage", "/IR/Vintage/Close.wav", true }, // a folder's name keeps every file below it
        { "vintage", "/IR/Modern/Close.wav", false },
        { "", "/x/Room.WAV", false },                 // extensions as written only
        { "", "/x/Room.aiff", true },
        { "", "/x/Room.kur", true },
        { "", "/x/Notes.txt", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.search) + " " + c.path);
        // No change message is sent, so the filter has to read the field's text at the moment it
        // is asked.
        screen->mSearchField.setText (c.search, false);
        // None of these files is created: the path's text alone decides, and it must pass both the
        // extension and the search.
        EXPECT_EQ (screen->mUserFilter.isFileSuitable (juce::File (c.path)), c.shown);
    }
}
