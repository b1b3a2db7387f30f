// The Vanta preset manager against a simulated Vanta in-process: resets ask first, backups
// write one file per preset under each answer to the file-exists prompt, and a unit that goes
// away stops the queue.
#include "screens/vanta/VantaPresetFixture.h"

#include "ui/DialogRunner.h"
#include "ui/ReplaceDialogComponent.h"

// Runs the same two-row reset twice: exit code 1 declines it and must leave the queue empty, then
// 0 accepts it and the queue is run against the unit.
TEST_F (VantaPresetLive, ResetAsksFirst)
{
    open();
    screen->mDeviceList.selectRow (1, true, true);
    screen->mDeviceList.selectRow (4, true, false);
    DialogRunner::scriptExitCode (1);
    EXPECT_TRUE (screen->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey), &screen->mDeviceList));
    EXPECT_TRUE (screen->mQueue.isEmpty());

    screen->stopTimer();
    // Selected afresh, so the second half does not depend on what the declined question left
    // selected.
    screen->mDeviceList.selectRow (1, true, true);
    screen->mDeviceList.selectRow (4, true, false);
    DialogRunner::scriptExitCode (0);
    screen->confirmErase (true);
    ASSERT_TRUE (runQueue());
    const auto names = unitNames (6);
    EXPECT_NE (names.indexOf ("P0,"), -1);
    // The comma ends the name, so this looks for the old name as a whole: a reset slot reads
    // "PRESET 1,", which does not contain "P1,".
    EXPECT_FALSE (names.contains ("P1,"));
    EXPECT_FALSE (names.contains ("P4,"));
    EXPECT_TRUE (names.startsWith ("P0,")) << names;
    EXPECT_TRUE (names.contains (",P2,P3,")) << names;
}

TEST_F (VantaPresetLive, BackupsWriteOneFilePerPresetUnderEachAnswer)
{
    open();
    auto folder = dataDir.getFolder().getChildFile ("backups");
    folder.createDirectory();
    folder.getChildFile ("P1.cvn").replaceWithText ("old P1");
    folder.getChildFile ("P2.cvn").replaceWithText ("old P2");
    unit->withModel ([] (SimUnitModel& m) { m.presetNames[3] = "a/../b"; m.presetNames[4] = "   "; });
    // The names were changed inside the unit, so they have to be requested again, and the list
    // rebuilt once they arrive, before the rows stand for them.
    const uint8_t names[] = { ReportCodec::Command::requestNames };
    findUsbWriteThread()->sendMessage (1, names);
    ASSERT_TRUE (eventually ([&] { pass(); return MainTraitement::getInstance()->getPresetName (3).trim() == "a/../b"; }));
    screen->buildDeviceList();

    struct Case { const char* name; std::vector<int> answers; const char* files; };
    // The number of answers is also the number of prompts expected: one when it holds for all, two
    // when P1 and P2 are each asked about. A leftover answer fails the case.
    const Case cases[] = {
        // Rename it (to the typed name), for all: every later clash gets the first free number.
        { "rename all", { 12 }, "P1 renamed.cvn,P1.cvn,P2(2).cvn,P2.cvn,Preset 05.cvn,a .. b.cvn" },
        // Do Nothing, for all: existing files are kept, the others are written.
        { "do nothing for all", { 13 }, "P1.cvn,P2.cvn,Preset 05.cvn,a .. b.cvn" },
        // Replace it, once each.
        { "replace each", { 1, 1 }, "P1.cvn,P2.cvn,Preset 05.cvn,a .. b.cvn" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Files written by the previous case would clash too and raise prompts that have no
        // scripted answer.
        for (auto& f : folder.findChildFiles (juce::File::findFiles, false))
            if (f.getFileName() != "P1.cvn" && f.getFileName() != "P2.cvn")
                f.deleteFile();

        folder.getChildFile ("P1.cvn").replaceWithText ("old P1");
        folder.getChildFile ("P2.cvn").replaceWithText ("old P2");

        for (int a : c.answers)
            DialogRunner::script ({ [] (juce::Component& w) { dynamic_cast<ReplaceDialogComponent&> (w).mResult = "P1 renamed"; }, a });

        // The rows below are added to the selection, so whatever the previous case left has to go
        // first.
        screen->mDeviceList.deselectAllRows();

        for (int r : { 1, 2, 3, 4 })
            screen->mDeviceList.selectRow (r, true, false);

        unit->clearLog();
        screen->queueBackups (folder);
        // All four are queued even when existing files will be kept; a clash does not shorten the
        // queue.
        ASSERT_EQ (screen->mQueue.size(), 4);
        ASSERT_TRUE (runQueue());
        EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);

        juce::StringArray written;
        for (auto& f : folder.findChildFiles (juce::File::findFiles, false))
            written.add (f.getFileName());
        // Case-sensitive order, which the expected lists rely on: "P2(2).cvn" precedes "P2.cvn"
        // because "(" sorts before ".", and "a .. b.cvn" comes after every capital.
        written.sort (false);
        EXPECT_EQ (written.joinIntoString (","), c.files);

        const bool replaced = c.answers[0] == 1;
        EXPECT_EQ (folder.getChildFile ("P1.cvn").loadFileAsString() == "old P1", ! replaced);
        EXPECT_TRUE (folder.getChildFile ("Preset 05.cvn").loadFileAsString().contains ("<"));

        // A backup sends no [14].
        for (auto& r : settledLog (*unit, 0))
        {
            if (ReportCodec::messageType (r) == ReportCodec::Type::command)
            {
                EXPECT_NE ((int) r[2], 14);
            }
        }
    }
}

// Three resets are queued and the unit vanishes during them; the queue must empty itself, show a
// single message and leave the list usable.
TEST_F (VantaPresetLive, APulledCableStopsTheQueueAndSaysWhatWasDone)
{
    open();

    for (int r : { 1, 2, 3 })
        screen->mDeviceList.selectRow (r, true, false);

    DialogRunner::scriptExitCode (0);
    screen->confirmErase (true);
    unit->vanishAtReport (2);
    // The write thread can disappear with the unit, so it is looked up anew on each round before
    // pass() is called.
    ASSERT_TRUE (eventually ([&] { screen->timerCallback(); if (findUsbWriteThread() != nullptr) pass(); return screen->mQueue.isEmpty(); }, 6000));
    ASSERT_EQ (shownMessages.size(), 1) << shownMessages.joinIntoString ("\n--\n");
    // One reset was finished before the loss. The bracket names it by its position counted from
    // one and its old name: row 1 gives "2 P1".
    EXPECT_TRUE (shownMessages[0].contains ("Done: 1 of 3 (2 P1)")) << shownMessages[0];
    EXPECT_TRUE (screen->mDeviceList.isEnabled());
}
