/*
 * Runs the memory manager through whole user actions and compares what was queued, what the unit
 * was sent, and which names the unit and the list hold afterwards. The cases cover dropping,
 * reordering, erasing and replacing, refused and clashing names, a unit that vanishes or falls
 * silent, and files or factory cabinets that the screen queues by itself when it opens. Answers to
 * dialogs are scripted before the action that asks for them, and a count of zero left over shows
 * that the questions really came up. Anything the screen should find on opening has to be set on
 * the controller before openScreen().
 */
#include "KRImpulseManagerFixture.h"

// Three files dropped in the gap above row 1 take slots 1, 2 and 3, and U1 to U3 end up in slots 4
// to 6.
TEST_F (KRImpulseLive, UserFilesDroppedBetweenRowsLandInOrderAndPushTheRestDown)
{
    auto& unit = linkUnit ({}, { "U0", "U1", "U2", "U3" });
    // The browser lists them by name, and they land in that order.
    const juce::Array<juce::File> files { writeImpulse ("Room (B) mix"), writeImpulse ("Two", 200), writeImpulse ("Three", 300) };
    openScreen();
    // The screen opens on the cabinets; this switches it to the user bank.
    screen->buttonClicked (&screen->mUserButton);
    ASSERT_EQ (listNames (5), "U0,U1,U2,U3,-");
    ASSERT_TRUE (selectInBrowser (files));
    unit.clearLog();

    dragBrowserSelection (gapAbove (1));
    EXPECT_EQ (screen->mAction.getText(), "");
    tick();
    // The tick has started the first step, hence its status 4, while the other two still wait at
    // 1. The target slots rise by one per file, which keeps the files in browser order as each
    // insertion pushes the rest down.
    const std::vector<std::vector<int>> queued { { 2, 1, 0, 4 }, { 2, 2, 0, 1 }, { 2, 3, 0, 1 } };
    EXPECT_EQ (queueOf (screen->mQueue), queued);
    // The name for the unit has each parenthesis replaced by a space, which gives the double
    // spaces. The progress label keeps the file's own name.
    EXPECT_EQ (screen->mQueue[0].deviceName, "Room  B  mix");

    // The first step shows its file and place in the drop while it runs.
    tick();
    EXPECT_EQ (screen->mFileProgressLabel.getText(), "Room (B) mix.wav [1/3]");
    EXPECT_FALSE (screen->mUnitList.isEnabled());

    ASSERT_TRUE (runQueue());
    EXPECT_EQ (unitUserNames (unit, 8), "U0,Room  B  mix,Three,Two,U1,U2,U3,-");
    EXPECT_EQ (listNames (8), "U0,Room  B  mix,Three,Two,U1,U2,U3,-");

    // The three writes travel as other report types. The two commands come once for the whole
    // queue, not once per file.
    const std::vector<std::vector<int>> sent { { 14, 0, 0, 0 }, { 8, 1, 0, 0 } };
    EXPECT_EQ (commands (unit), sent);
    EXPECT_TRUE (shownMessages.isEmpty()) << shownMessages.joinIntoString ("\n");
}

// Moves are queued one slot at a time, and each shifts the slots in between, so the numbers of a
// later move already allow for the earlier ones.
TEST_F (KRImpulseLive, ReorderingMovesTheUnitsSlotsAsTheListShows)
{
    auto& unit = linkUnit ({ "C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7" }, {});
    openScreen();
    unit.clearLog();

    // A drop inside the dragged block has no target: nothing is queued.
    dragUnitRows ({ 2, 3 }, middleOf (3));
    tick();
    EXPECT_TRUE (screen->mQueue.isEmpty());

    struct Case { std::initializer_list<int> rows; int dropRow; std::vector<std::vector<int>> queue; const char* after; };
    // Moving down, slot 2 goes to 5 twice: the first move gives C0,C1,C3,C4,C5,C2 and brings C3
    // into slot 2, so the second takes C3. Moving up, 6 goes to 2 and then 7 to 3, because taking
    // out slot 6 and inserting above it leaves slot 7 where it was. The second case starts from
    // the result of the first.
    const Case cases[] = {
        { { 2, 3 }, 6, { { 1, 5, 2, 3 }, { 1, 5, 2, 1 } }, "C0,C1,C4,C5,C2,C3,C6,C7" },
        { { 6, 7 }, 2, { { 1, 2, 6, 3 }, { 1, 3, 7, 1 } }, "C0,C1,C6,C7,C4,C5,C2,C3" },
    };

    for (auto& c : cases)
    {
        unit.clearLog();
        dragUnitRows (c.rows, gapAbove (c.dropRow));
        tick();
        EXPECT_EQ (queueOf (screen->mQueue), c.queue);
        ASSERT_TRUE (runQueue());
        EXPECT_EQ (unitCabinetNames (unit, 8), c.after);
        EXPECT_EQ (listNames (8), c.after);

        const auto sent = commands (unit);
        ASSERT_EQ (sent.size(), 4u);
        // A queue row holds the target before the source, while the command carries the source
        // first, hence index 2 before index 1.
        EXPECT_EQ (sent[0], (std::vector<int> { 109, c.queue[0][2], c.queue[0][1], 0 }));
        EXPECT_EQ (sent[1], (std::vector<int> { 109, c.queue[1][2], c.queue[1][1], 0 }));
    }
}

// The unit closes the gap after each erase, so several erases in one queue must be numbered for
// the slots as they will be by then.
TEST_F (KRImpulseLive, ErasesFromTheDeleteKeyAndTheTrashCloseTheGaps)
{
    auto& unit = linkUnit ({}, { "U0", "U1", "U2", "U3", "U4", "U5", "U6", "U7" });
    openScreen();
    screen->buttonClicked (&screen->mUserButton);

    // What opening the screen and the bank asked of the unit goes out first: only the erases are counted.
    for (int i = 0; i < 20; ++i)
        pass();

    unit.clearLog();

    // "No" sends nothing.
    screen->mUnitList.selectRow (3, true, true);
    // Exit code 1 answers "No" and 0 answers "Yes" to the erase question.
    DialogRunner::scriptExitCode (1);
    EXPECT_TRUE (screen->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey), &screen->mUnitList));
    EXPECT_TRUE (screen->mQueue.isEmpty());

    screen->mUnitList.selectRow (3, true, true);
    // The last argument is false here so that row 7 joins row 3 in the selection instead of
    // replacing it.
    screen->mUnitList.selectRow (7, true, false);
    DialogRunner::scriptExitCode (0);
    screen->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey), &screen->mUnitList);
    // Row 7 is queued as slot 6, since erasing slot 3 first moves everything after it up by one.
    // The first erase is under way without a tick: its status is already 2 when the key press
    // returns.
    const std::vector<std::vector<int>> queued { { 0, 3, 0, 2 }, { 0, 6, 0, 1 } };
    EXPECT_EQ (queueOf (screen->mQueue), queued);
    ASSERT_TRUE (runQueue());
    EXPECT_EQ (unitUserNames (unit, 8), "U0,U1,U2,U4,U5,U6,-,-");
    EXPECT_EQ (listNames (7), "U0,U1,U2,U4,U5,U6,-");
    const std::vector<std::vector<int>> sent { { 108, 3, 1, 0 }, { 108, 6, 1, 0 }, { 14, 0, 0, 0 }, { 8, 1, 0, 0 } };
    EXPECT_EQ (commands (unit), sent);

    // Unit rows on the trash ask first; computer items there are refused with a notice.
    unit.clearLog();
    // The trash belongs to the screen and not to the unit list, so the drag goes to the screen's
    // own handlers, in the screen's coordinates.
    const auto trash = screen->mTrashImage.getBounds().getCentre();
    screen->mUnitList.selectRow (0, true, true);
    DialogRunner::scriptExitCode (0);
    screen->itemDragMove ({ {}, &screen->mUnitList, trash });
    EXPECT_EQ (screen->mAction.getText(), "ERASE");
    screen->itemDropped ({ {}, &screen->mUnitList, trash });
    EXPECT_EQ (queueOf (screen->mQueue), (std::vector<std::vector<int>> { { 0, 0, 0, 2 } }));
    ASSERT_TRUE (runQueue());
    EXPECT_EQ (unitUserNames (unit, 3), "U1,U2,U4");

    // The notice uses up this answer, so the count of zero below shows that it appeared.
    DialogRunner::scriptExitCode (1);
    screen->itemDropped ({ {}, screen->mBrowser.get(), trash });
    EXPECT_TRUE (screen->mQueue.isEmpty());
    EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);
}

// Two files dropped on row 1 replace rows 1 and 2, after one question for both.
TEST_F (KRImpulseLive, ReplacingErasesTheDropRowsThenWritesStraightIntoThem)
{
    auto& unit = linkUnit ({}, { "U0", "U1", "U2", "U3" });
    const juce::Array<juce::File> files { writeImpulse ("New1"), writeImpulse ("New2", 200) };
    openScreen();
    screen->buttonClicked (&screen->mUserButton);
    ASSERT_TRUE (selectInBrowser (files));

    // "No" to the replace question queues nothing.
    DialogRunner::scriptExitCode (1);
    dragBrowserSelection (middleOf (1));
    tick();
    EXPECT_TRUE (screen->mQueue.isEmpty());

    DialogRunner::scriptExitCode (0);
    dragBrowserSelection (middleOf (1));
    tick();
    // Both erases name slot 1: once U1 is gone, U2 has moved up into its place. The writes then go
    // to slots 1 and 2, and U3 ends up behind them in slot 3.
    const std::vector<std::vector<int>> queued { { 0, 1, 0, 2 }, { 0, 1, 0, 1 }, { 3, 1, 0, 2 }, { 3, 2, 0, 2 } };
    EXPECT_EQ (queueOf (screen->mQueue), queued);
    ASSERT_TRUE (runQueue());
    EXPECT_EQ (unitUserNames (unit, 5), "U0,New1,New2,U3,-");
}

// Two refusals with different causes, a name the unit already has and a bank without enough room,
// must both end with an empty queue and no command sent.
TEST_F (KRImpulseLive, RefusedDropsSendNothing)
{
    juce::StringArray full;

    // A bank takes 50 files, so 49 leave a single free slot.
    for (int i = 0; i < 49; ++i)
        full.add ("F" + juce::String (i));

    auto& unit = linkUnit ({ "Taken" }, full);
    const juce::Array<juce::File> files { writeImpulse ("A"), writeImpulse ("B") };
    const auto cabinet = addCabinet ("Taken");
    openScreen();
    unit.clearLog();

    // Mode 0: a cabinet already on the unit.
    screen->buildLocalList();
    screen->mLocalList.selectRow (0);
    // Each refusal shows one dialog that takes one answer. The count checked after the second drop
    // covers both.
    DialogRunner::scriptExitCode (1);
    dragOntoUnitList (screen->mLocalList, "0", gapAbove (1));
    tick();
    EXPECT_TRUE (screen->mQueue.isEmpty());

    // User bank with one free slot: two inserted files do not fit.
    screen->buttonClicked (&screen->mUserButton);
    ASSERT_TRUE (selectInBrowser (files));
    DialogRunner::scriptExitCode (1);
    // A drop in a gap inserts, so both files need a new slot and only one is free; no row is
    // offered for replacement.
    dragBrowserSelection (gapAbove (3));
    tick();
    EXPECT_TRUE (screen->mQueue.isEmpty());
    EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);

    pass();
    settledLog (unit, 0);
    EXPECT_TRUE (commands (unit).empty());
    juce::ignoreUnused (cabinet);
}

TEST_F (KRImpulseLive, ClashingUserFilesFollowEachRenameAnswer)
{
    linkUnit ({}, { "A", "B", "Keep" });
    const juce::Array<juce::File> files { writeImpulse ("A"), writeImpulse ("B"), writeImpulse ("C") };
    openScreen();
    screen->buttonClicked (&screen->mUserButton);
    ASSERT_TRUE (selectInBrowser (files));

    // Rows in the browser's order; each answer decides the clashing ones (A and B).
    struct Case { std::vector<int> answers; int rows; juce::StringArray names; };
    // Answer 0 renames the file in question and asks again at the next clash, 1 renames this and
    // the remaining clashes, 2 skips this file and 3 skips all the clashing ones. With { 2, 0 } A
    // is left out and B becomes "B 1". C clashes with nothing and is queued in every case.
    const Case cases[] = {
        { { 0, 0 }, 3, { "A 1", "B 1", "C" } },
        { { 1 }, 3, { "A 1", "B 1", "C" } },
        { { 2, 0 }, 2, { "B 1", "C" } },
        { { 3 }, 1, { "C" } },
    };

    for (auto& c : cases)
    {
        for (int a : c.answers)
            DialogRunner::scriptExitCode (a);

        dragBrowserSelection (gapAbove (3));
        tick();
        // Zero left means the screen asked at least as often as answers were given: twice for { 0,
        // 0 }, once for { 1 }.
        EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);
        ASSERT_EQ (screen->mQueue.size(), c.rows);
        juce::StringArray names;

        for (auto& op : screen->mQueue)
            names.add (op.deviceName);

        auto expected = c.names;
        // Both sides are sorted, so the check is about which names are queued and not about their
        // order.
        names.sort (false);
        expected.sort (false);
        EXPECT_EQ (names.joinIntoString ("|"), expected.joinIntoString ("|"));
        // The queue is dropped instead of run, so the unit's list still shows A, B and Keep and
        // the next case meets the same clashes.
        screen->mQueue.clear();
    }
}

// Losing the unit halfway must end the queue with one message that lists finished and unfinished
// steps, and must leave the screen usable.
TEST_F (KRImpulseLive, PulledCableStopsTheQueueAndSaysWhatWasDone)
{
    struct Case { const char* label; bool cabinets; const char* done; const char* notDone; const char* after; };
    // Messages count slots from 1, so A, queued for slot index 1, is reported as slot 2. Only the
    // first item was stored, which is why U1 has moved down by just one place.
    const Case cases[] = {
        { "user files", false, "Done: 1 of 3 (A.wav to slot 2)", "Not done: B.wav to slot 3, C.wav to slot 4", "U0,A,U1,-" },
        { "cabinets", true, "Done: 1 of 2 (CabA.rmp to slot 2)", "Not done: CabB.rmp to slot 3", "U0,CabA,U1,-" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto& unit = linkUnit ({ "U0", "U1" }, { "U0", "U1" });
        juce::Array<juce::File> files;

        if (c.cabinets)
        {
            addCabinet ("CabA");
            addCabinet ("CabB");
        }
        else
        {
            files = { writeImpulse ("A"), writeImpulse ("B", 200), writeImpulse ("C", 300) };
        }

        openScreen();

        if (c.cabinets)
        {
            screen->mLocalList.selectRangeOfRows (0, 1);
            // The description lists the dragged row numbers and has to match the two rows selected
            // above.
            dragOntoUnitList (screen->mLocalList, "0 1", gapAbove (1));
        }
        else
        {
            screen->buttonClicked (&screen->mUserButton);
            ASSERT_TRUE (selectInBrowser (files));
            dragBrowserSelection (gapAbove (1));
        }

        tick();
        ASSERT_FALSE (screen->mQueue.isEmpty());

        // The unit goes away inside the second write.
        ASSERT_TRUE (eventually ([&] { tick(); pass(); return screen->mQueueIndex == 1 && screen->mQueue[1].status == 4; }, 20000));
        // This is armed only once the second step is at status 4, so the first item is already
        // complete and the loss falls within a write.
        unit.vanishAtReport (40);
        ASSERT_TRUE (eventually ([&] { tick(); pass(); return screen->mQueue.isEmpty(); }, 20000));

        // One message covers the whole queue, however many steps were given up.
        ASSERT_EQ (shownMessages.size(), 1) << shownMessages.joinIntoString ("\n--\n");
        EXPECT_TRUE (shownMessages[0].startsWith ("The Corvane device was disconnected.")) << shownMessages[0];
        EXPECT_TRUE (shownMessages[0].contains (juce::String (c.done) + "\n" + c.notDone)) << shownMessages[0];
        EXPECT_TRUE (screen->mUnitList.isEnabled());
        EXPECT_FALSE (screen->mProgressBar.isVisible());

        // Nothing more goes out, and the unit holds the first item and no part of the second.
        const auto logged = unit.receivedReports().size();
        for (int i = 0; i < 5; ++i)
            tick();
        EXPECT_EQ (unit.receivedReports().size(), logged);
        EXPECT_EQ (c.cabinets ? unitCabinetNames (unit, 4) : unitUserNames (unit, 4), juce::String (c.after));

        // The two cases share one test, so the fixture is taken down and set up by hand to give
        // the second a new link. The collected messages are not cleared by that and have to be
        // emptied here. The last SetUp is matched by the TearDown that the test framework calls.
        screen.reset();
        shownMessages.clear();
        TearDown();
        SetUp();
    }
}

// The unit stays connected but answers nothing, so only the watchdog can end the step.
TEST_F (KRImpulseLive, SilentUnitHitsTheTimeOut)
{
    auto& unit = linkUnit ({}, { "U0", "U1", "U2" });
    openScreen();
    screen->buttonClicked (&screen->mUserButton);
    screen->mUnitList.selectRow (1, true, true);
    DialogRunner::scriptExitCode (0);
    // The unit is silenced before the erase is confirmed, so the request itself goes unanswered.
    unit.setSilent (true);
    screen->confirmErase();
    tick();
    pass();
    ASSERT_EQ (screen->mQueue[0].status, 2);

    // Erasing a user file is nominally 3.5 s: the floor of ten seconds applies.
    now += 10000;
    // The step began at 1000, so the clock now reads 11000. Exactly ten seconds is still within
    // the limit; the next millisecond, 11001, goes past it.
    tick();
    EXPECT_FALSE (screen->mQueue.isEmpty());
    now += 1;
    tick();
    EXPECT_TRUE (screen->mQueue.isEmpty());
    ASSERT_EQ (shownMessages.size(), 1) << shownMessages.joinIntoString ("\n--\n");
    EXPECT_TRUE (shownMessages[0].startsWith ("The Corvane device did not answer.")) << shownMessages[0];
    // Slot index 1 is reported as slot 2.
    EXPECT_TRUE (shownMessages[0].contains ("Done: 0 of 1\nNot done: erase of slot 2")) << shownMessages[0];
}

// A file left in mFileToStore is picked up when the screen opens. It goes to the first user bank
// that has been listed and has a free slot.
TEST_F (KRImpulseLive, HandedOverFileGoesToTheFirstBankWithRoomAndTheScreenCloses)
{
    juce::StringArray full;

    for (int i = 0; i < 50; ++i)
        full.add ("F" + juce::String (i));

    auto& unit = linkUnit ({}, full);
    auto& controller = *MainTraitement::getInstance();
    auto* reader = findUsbReadThread();

    // Asks the unit for one list and waits until the reader's time for it is newer than before, so
    // an older listing cannot pass for the answer. Number 0 is the cabinets and 1 to 4 are the
    // user banks, so number 2 is the model's userSlots[1].
    auto listBank = [&] (uint8_t bank)
    {
        const auto before = reader->listTimes[bank].load();
        const uint8_t message[] = { ReportCodec::Command::requestList, bank };
        findUsbWriteThread()->sendMessage (2, message);
        return eventually ([&] { pass(); return reader->listTimes[bank].load() > before; }, 4000);
    };

    // Bank 2 has not been listed: it is passed over. Bank 0 is full.
    controller.mFileToStore = writeImpulse ("Preview file");
    openScreen();
    EXPECT_EQ (screen->mMode, 1);
    EXPECT_TRUE (screen->mQueue.isEmpty());
    screen.reset();

    // Once listed, the empty bank 2 takes the file (mode 2).
    ASSERT_TRUE (listBank (2));
    controller.mFileToStore = writeImpulse ("Preview file");
    // Stands for the request that brought the user here; the screen withdraws it when the file is
    // stored, and the wait below looks for that.
    ShellState::requestManager (0);
    openScreen();
    EXPECT_EQ (screen->mMode, 2);
    ASSERT_EQ (screen->mQueue.size(), 1);
    EXPECT_EQ (screen->mQueue[0].slot, 0);
    // The file is taken off the controller as soon as it is queued, so opening the screen again
    // would not store it twice.
    EXPECT_EQ (controller.mFileToStore, juce::File());
    EXPECT_TRUE (screen->mBrowser->isVisible());

    ASSERT_TRUE (eventually ([&]
    {
        tick();
        pass();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        return ! ShellState::memoryManagerRequested;
    }, 10000));
    unit.withModel ([] (SimUnitModel& m) { EXPECT_EQ (names (m.userSlots[1], 2), "Preview file,-"); });
    screen.reset();

    // With every bank full the file has nowhere to go: the user is told once.
    unit.withModel ([&] (SimUnitModel& m)
    {
        for (auto& bank : m.userSlots)
            for (int i = 0; i < 50; ++i)
                bank[(size_t) i][0] = 1;
    });
    // The screen goes by the lists it has received, so changing the model has no effect until each
    // bank is listed again.
    for (uint8_t bank = 1; bank <= 4; ++bank)
        ASSERT_TRUE (listBank (bank));


    controller.mFileToStore = writeImpulse ("Nowhere");
    openScreen();
    EXPECT_TRUE (screen->mQueue.isEmpty());
    // The notice comes from the estimate timer. Calling it twice shows that it is given once and
    // not at every tick.
    screen->timerCallback (KRImpulseManager::estimateTimerId);
    screen->timerCallback (KRImpulseManager::estimateTimerId);
    EXPECT_EQ (notices, juce::StringArray { "No available slot, use \"drag and drop\" to replace a file.\n" });
    EXPECT_EQ (controller.mFileToStore, juce::File());
}

// Slots named "Corrupted" are queued for erasing when the screen opens, with no question asked.
TEST_F (KRImpulseLive, CorruptedSlotsAreCleanedFromTheLastDown)
{
    auto& unit = linkUnit ({ "C0", "Corrupted", "C2", "Corrupted" }, {});
    openScreen();
    // Slot 3 goes before slot 1, because erasing slot 1 first would move the other one up to slot
    // 2 and leave the queued number wrong. Both still have status 1, as no tick has run yet.
    const std::vector<std::vector<int>> queued { { 0, 3, 0, 1 }, { 0, 1, 0, 1 } };
    EXPECT_EQ (queueOf (screen->mQueue), queued);
    tick();
    EXPECT_EQ (screen->mAction.getText(), "CLEANING...");
    ASSERT_TRUE (runQueue());
    EXPECT_EQ (unitCabinetNames (unit, 3), "C0,C2,-");
}

TEST_F (KRImpulseLive, WelcomeOncePerRunAndLayoutAtHalfScale)
{
    linkUnit ({}, {});
    auto& controller = *MainTraitement::getInstance();
    // These replace what linkUnit set, full scale and a welcome already shown, and must be in
    // place before the screen is built.
    controller.mGuiSize = 0.5f;
    controller.mWelcomeMemoryManagerShown = 0;
    controller.mShowWelcomeMemoryManager = 1;

    openScreen();
    EXPECT_EQ (screen->getWidth(), 777);
    EXPECT_EQ (screen->getHeight(), 350);
    EXPECT_EQ (screen->mUnitList.getPosition(), juce::Point<int> (480, 110));

    // The welcome window comes with the first tick and not with the constructor.
    tick();
    ASSERT_NE (screen->mWelcomeWindow, nullptr);
    EXPECT_EQ (screen->mWelcomeWindow->getName(), "Welcome to the Memory Manager!");

    // Leaving with the window open closes it first; the next visit shows none.
    screen.reset();
    // The flag set by the first visit lives on the controller, so it outlasts the screen that
    // showed the window.
    openScreen();
    tick();
    EXPECT_EQ (screen->mWelcomeWindow, nullptr);
}

// A target beyond the used slots comes down to the first free one, whether the screen or the unit
// works it out.
TEST_F (KRImpulseLive, WritesBelowTheLastUsedSlotLandRightAfterIt)
{
    auto& unit = linkUnit ({}, { "U0", "U1" });
    const auto file = writeImpulse ("Low");
    openScreen();
    screen->buttonClicked (&screen->mUserButton);
    ASSERT_TRUE (selectInBrowser ({ file }));

    // A drop on the empty space below the hint row adds without asking to replace anything.
    dragBrowserSelection (middleOf (8));
    tick();
    // Row 8 was aimed at, but with two slots used the file is queued for slot 2.
    EXPECT_EQ (queueOf (screen->mQueue), (std::vector<std::vector<int>> { { 2, 2, 0, 4 } }));
    ASSERT_TRUE (runQueue());
    EXPECT_EQ (unitUserNames (unit, 4), "U0,U1,Low,-");

    // The unit itself packs a write addressed past its used slots.
    ASSERT_TRUE (MainTraitement::getInstance()->writeUserImpulseKR (6, file, 1, 20, "Packed", false).wasOk());
    // This write bypasses the screen and asks for slot 6. The transfer must have closed before the
    // slots are read; with three in use, the file is found in slot 3.
    ASSERT_EQ (finishTransfer(), USBThread::TransferEnd::closed);
    EXPECT_EQ (unitUserNames (unit, 5), "U0,U1,Low,Packed,-");
}

// A clash of a handed-over cabinet is found when its step is about to start, so it is queued first
// and taken out again by the tick.
TEST_F (KRImpulseLive, HandedOverCabinetAlreadyOnTheUnitIsAbortedWithoutSending)
{
    auto& unit = linkUnit ({ "Dup" }, {});
    MainTraitement::getInstance()->mFileToStore = addCabinet ("Dup");
    openScreen();
    // Slot 1 is the first free slot after "Dup", and status 1 shows that the step has not started.
    ASSERT_EQ (queueOf (screen->mQueue), (std::vector<std::vector<int>> { { 2, 1, 0, 1 } }));
    EXPECT_EQ (screen->mQueue[0].deviceName, "Dup");
    unit.clearLog();

    // The clash warning, then "Transfer aborted!"; the step goes and nothing waits for the unit.
    DialogRunner::scriptExitCode (1);
    DialogRunner::scriptExitCode (1);
    tick();
    EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);
    EXPECT_TRUE (screen->mQueue.isEmpty());
    EXPECT_EQ (screen->mQueueIndex, 0);
    EXPECT_TRUE (screen->mUnitList.isEnabled());
    EXPECT_FALSE (screen->mPendingQueued);
    tick();
    pass();
    settledLog (unit, 0);
    EXPECT_TRUE (commands (unit).empty());
    EXPECT_EQ (unitCabinetNames (unit, 2), "Dup,-");
}

// With mLaunchedForUnit at 1, opening the screen queues each factory cabinet that is on the
// computer and not yet on the unit.
TEST_F (KRImpulseLive, AutoLoadQueuesTheFactoryCabinetsFoundByNameThatTheUnitLacks)
{
    const auto factory = getFactoryCabinetNames (1);
    // The tests read factory names by index, up to the third in the next one, so a shorter list
    // has to stop them here.
    ASSERT_GE (factory.size(), 3);
    linkUnit ({ factory[0] }, {});

    // On disk in another order than the factory list, and the third one missing.
    addCabinet (factory[1]);
    addCabinet (factory[0]);
    MainTraitement::getInstance()->mLaunchedForUnit = 1;
    openScreen();

    // The local list follows the factory order, although the second cabinet was added to the disk
    // first.
    ASSERT_EQ (screen->mLocalList.mRows.size(), 2);
    EXPECT_EQ (screen->mLocalList.mRows[0].name, factory[0]);
    EXPECT_EQ (screen->mLocalList.mRows[1].name, factory[1]);
    // The first cabinet is already on the unit and the third is not on disk, which leaves the
    // second, bound for slot 1 behind the first.
    ASSERT_EQ (queueOf (screen->mQueue), (std::vector<std::vector<int>> { { 2, 1, 1, 1 } }));
    EXPECT_EQ (screen->mQueue[0].file.getFileNameWithoutExtension(), factory[1]);
    EXPECT_EQ (screen->mQueue[0].deviceName, TransferQueues::sanitiseDeviceName (factory[1]));
    EXPECT_TRUE (screen->mPendingQueued);
    MainTraitement::getInstance()->mLaunchedForUnit = 0;
}

// Mode 3 clears the unit before writing, so its old order and the user's own cabinet are gone
// afterwards.
TEST_F (KRImpulseLive, AutoLoadModeThreeEmptiesTheUnitAndWritesEveryFactoryCabinetBack)
{
    const auto factory = getFactoryCabinetNames (1);
    ASSERT_GE (factory.size(), 3);
    const juce::StringArray onDisk { factory[0], factory[1], factory[2] };

    // The unit holds them already, in another order, beside a cabinet of the user's.
    auto& unit = linkUnit ({ factory[2], "Mine", factory[0], factory[1] }, {});

    for (auto& name : onDisk)
        addCabinet (name);

    MainTraitement::getInstance()->mLaunchedForUnit = 3;
    openScreen();
    // Four erases for the cabinets on the unit and three writes for those on disk make seven
    // steps.
    ASSERT_EQ (screen->mQueue.size(), 7);

    ASSERT_TRUE (runQueue (60000));
    // The names come back in factory order, and the "-" in slot 3 shows that "Mine" was erased and
    // not just moved down.
    EXPECT_EQ (unitCabinetNames (unit, 4), onDisk.joinIntoString (",") + ",-");
    EXPECT_EQ (listNames (3), onDisk.joinIntoString (","));
    EXPECT_TRUE (shownMessages.isEmpty()) << shownMessages.joinIntoString ("\n");
    MainTraitement::getInstance()->mLaunchedForUnit = 0;
}
