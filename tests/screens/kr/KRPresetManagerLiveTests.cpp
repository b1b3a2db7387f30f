// The preset manager against a simulated KR-404 behind a socket: drops and resets become
// exactly the unit's requests, the unit's slots end as the list shows them, and a unit that
// goes away or falls silent stops the queue with a word on what was done.
#include "usb/LinkFixture.h"

#include "screens/kr/KRPresetManager.h"
#include "ui/DialogRunner.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

#include <atomic>
#include <memory>

using Model = SimUnitModel::Model;

namespace
{
    // Nothing here runs on its own: tests call timerCallback for the screen, pass for the link,
    // and add to now to let time go by. Stop messages land in shownMessages instead of on the
    // display.
    class KRPresetLive : public LinkFixture
    {
    protected:
        void TearDown() override
        {
            // The screen is destroyed while the link and controller still exist. Clearing the
            // script keeps an unused answer from reaching the next test's dialog.
            screen.reset();
            DialogRunner::clearScript();
            LinkFixture::TearDown();
        }

        // Returns a linked unit whose first eight presets are P0 to P7, with the list already
        // filled and the log empty, so that later log checks see just the test's own traffic.
        SimUnitServer& open()
        {
            auto& controller = buildController();
            controller.mWelcomePresetManagerShown = 1;
            auto& unit = addUnit (settingsFor (Model::kr404, 2, 3, 20));
            unit.withModel ([] (SimUnitModel& m)
            {
                for (int i = 0; i < 8; ++i)
                    m.presetNames[(size_t) i] = "P" + std::to_string (i);
            });
            EXPECT_TRUE (link (controller, unit, 1));
            controller.mReconnectRequested = 0;
            requestNames (controller, "P7");

            screen = std::make_unique<KRPresetManager>();
            screen->stopTimer();
            screen->showStopMessage = [this] (const juce::String& m) { shownMessages.add (m); };
            // The replacement watchdog reads now, so a time out is reached by adding to a number
            // instead of waiting. The lambda holds this, which is why the screen must not outlive
            // the fixture.
            screen->mWatchdog = TransferSteps::StepWatchdog ([this] { return now; });
            // The link's last reports must have arrived before the log is cleared, or they would
            // show up among the test's commands.
            settledLog (unit, 0);
            unit.clearLog();
            return unit;
        }

        // The argument named seventh is compared with index 7, the eighth preset. Waiting for both
        // that name and namesComplete ensures the whole set has been read; trimEnd drops the
        // trailing blanks.
        void requestNames (MainTraitement& controller, const juce::String& seventh)
        {
            const uint8_t names[] = { ReportCodec::Command::requestNames };
            findUsbWriteThread()->sendMessage (1, names);
            EXPECT_TRUE (eventually ([&] { pass(); return controller.getPresetName (7).trimEnd() == seventh
                                                        && findUsbReadThread()->namesComplete.load(); }, 4000));
        }

        /** Ticks the screen and the writer until the queue has ended and the list is rebuilt.
            A unit that does not answer the end of the batch within a moment gets the answer
            injected, so that the rest of the ending is exercised on simulated units of any age. */
        bool runQueue (SimUnitServer& unit, int timeoutMs = 4000)
        {
            // Zero means the queue has not been seen past its end yet.
            juce::uint32 pastEndSince = 0;

            return eventually ([&]
            {
                screen->timerCallback();
                pass();

                // An index equal to the size means every entry is done; one beyond it means the
                // end of the batch is awaiting its answer. With three entries, 3 is the first
                // state and 4 the second.
                if (screen->mQueueIndex > screen->mQueue.size() && ! screen->mQueue.isEmpty())
                {
                    const auto t = juce::Time::getMillisecondCounter();

                    if (pastEndSince == 0)
                        pastEndSince = t;
                    else if (t - pastEndSince > 300)
                    {
                        ReportCodec::Report r {};
                        ReportCodec::encodeEvent (r, ReportCodec::Event::operationFinished);
                        unit.inject (r);
                        // Restarting the wait spaces out further injections by another 300 ms,
                        // should the first one not end the queue.
                        pastEndSince = t;
                    }
                }

                // The empty queue alone is not enough: the list stays disabled until the unit's
                // fresh names have rebuilt it.
                return screen->mQueue.isEmpty() && screen->mQueueIndex == 0 && screen->mUnitList.isEnabled();
            }, timeoutMs);
        }

        juce::String unitNames (SimUnitServer& unit, int count)
        {
            juce::StringArray names;
            unit.withModel ([&] (SimUnitModel& m)
            {
                for (int i = 0; i < count; ++i)
                    names.add (m.presetNames[(size_t) i]);
            });
            return names.joinIntoString (",");
        }

        juce::String listNames (int count)
        {
            juce::StringArray names;

            for (int i = 0; i < count; ++i)
                names.add (screen->mUnitList.mRows[i].name.trimEnd());

            return names.joinIntoString (",");
        }

        // Leaves the list in the state of a finished drag within itself; the screen acts on it at
        // its next timerCallback. With insert the rows are moved in front of dropRow, without it
        // they are copied over the slots from dropRow on.
        void dropOwnRows (std::initializer_list<int> rows, int dropRow, bool insert)
        {
            screen->mUnitList.deselectAllRows();

            // The last argument keeps the rows already selected; with true, just the final row
            // would remain.
            for (int r : rows)
                screen->mUnitList.selectRow (r, true, false);

            screen->mUnitList.mDragFromSelf = true;
            screen->mUnitList.mInsertMode = insert;
            screen->mUnitList.mDropRow = dropRow;
            screen->mUnitList.mDropped = true;
        }

        // Keeps the commands in order of arrival, each as its code and the two bytes after it.
        static std::vector<std::vector<int>> commands (const SimUnitServer& unit)
        {
            std::vector<std::vector<int>> result;

            for (auto& r : unit.receivedReports())
                if (r[1] == ReportCodec::Type::command)
                    result.push_back ({ r[2], r[3], r[4] });

            return result;
        }

        juce::int64 now = 1000;
        juce::StringArray shownMessages;
        std::unique_ptr<KRPresetManager> screen;
    };
}

TEST_F (KRPresetLive, MovesAndCopiesLeaveTheUnitAsTheListShows)
{
    auto& unit = open();

    // Rows 2 and 3 dropped before row 6 end at 4 and 5. The last row moves first: 3 to 5, then 2
    // to 4. The other way round, moving 2 away would shift P4 into slot 3 and the second request
    // would move the wrong preset.
    dropOwnRows ({ 2, 3 }, 6, true);
    screen->timerCallback();
    ASSERT_EQ (screen->mQueue.size(), 2);
    EXPECT_EQ (screen->mQueue[0].slot, 5);
    EXPECT_EQ (screen->mQueue[0].sourceSlot, 3);
    ASSERT_TRUE (runQueue (unit));
    EXPECT_EQ (unitNames (unit, 8), "P0,P1,P4,P5,P2,P3,P6,P7");
    EXPECT_EQ (listNames (8), "P0,P1,P4,P5,P2,P3,P6,P7");

    const std::vector<std::vector<int>> expected { { 104, 3, 5 }, { 104, 2, 4 }, { 14, 0, 0 }, { 9, 0, 0 } };
    EXPECT_EQ (commands (unit), expected);

    unit.clearLog();
    // Copying overwrites slots, so it asks first, and 0 accepts. P0 and P1 replace what slots 5
    // and 6 held, while the sources stay where they are.
    DialogRunner::scriptExitCode (0);
    dropOwnRows ({ 0, 1 }, 5, false);
    ASSERT_TRUE (runQueue (unit));
    EXPECT_EQ (unitNames (unit, 8), "P0,P1,P4,P5,P2,P0,P1,P7");
    EXPECT_EQ (listNames (8), "P0,P1,P4,P5,P2,P0,P1,P7");
}

TEST_F (KRPresetLive, ResetsAndRefusals)
{
    auto& unit = open();

    screen->mUnitList.selectRow (1, true, true);
    screen->mUnitList.selectRow (4, true, false);
    DialogRunner::scriptExitCode (0);
    screen->confirmEraseOrReset (1);
    ASSERT_TRUE (runQueue (unit));
    EXPECT_EQ (unitNames (unit, 6), "P0,PRESET 1,P2,P3,PRESET 4,P5");

    // "No", a copy past the last slot, and more files than fit from the drop row send nothing.
    unit.clearLog();
    screen->mUnitList.selectRow (2, true, true);
    DialogRunner::scriptExitCode (1);
    screen->confirmEraseOrReset (1);
    DialogRunner::scriptExitCode (0);
    DialogRunner::scriptExitCode (1);
    // Three rows from 98 would need slots 98, 99 and 100.
    dropOwnRows ({ 2, 3, 4 }, 98, false);
    screen->timerCallback();
    EXPECT_TRUE (screen->mQueue.isEmpty());

    // Blank rows are enough, as the refusal depends on how many there are: five from slot 97 would
    // reach 101.
    for (int i = 0; i < 5; ++i)
        screen->mSavedRows.add ({});
    DialogRunner::scriptExitCode (1);
    screen->mUnitList.mDragFromSelf = false;
    screen->mUnitList.mDropRow = 97;
    screen->mUnitList.mDropped = true;
    screen->timerCallback();
    EXPECT_TRUE (screen->mQueue.isEmpty());
    // No answer left over shows that the dialogs were really asked, so the empty queue does not
    // come from drops that went unnoticed.
    EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);
    pass();
    // A late command must have time to arrive, or the emptiness check would pass too early.
    settledLog (unit, 0);
    EXPECT_TRUE (commands (unit).empty());
}

TEST_F (KRPresetLive, PulledCableStopsTheQueueAndSaysWhatWasDone)
{
    auto& unit = open();
    screen->mUnitList.selectRow (1, true, true);
    screen->mUnitList.selectRow (2, true, false);
    screen->mUnitList.selectRow (3, true, false);
    DialogRunner::scriptExitCode (0);

    // The cable goes as the second reset arrives, the first one done. Only resets are counted:
    // on a busy machine another command of the link can still arrive before the first one.
    auto resetsSeen = std::make_shared<std::atomic<int>> (0);
    unit.setReportObserver ([u = &unit, resetsSeen] (const ReportCodec::Report& r)
    {
        // The order of the conditions matters: the counter rises for presetErase commands alone,
        // and the comparison with 2 holds once.
        if (r[1] == ReportCodec::Type::command && r[2] == ReportCodec::Command::presetErase && ++*resetsSeen == 2)
            u->vanishAtReport (1);
    });
    screen->confirmEraseOrReset (1);

    ASSERT_TRUE (eventually ([&] { screen->timerCallback(); pass(); return screen->mQueue.isEmpty(); }));
    ASSERT_EQ (shownMessages.size(), 1) << shownMessages.joinIntoString ("\n--\n");
    EXPECT_TRUE (shownMessages[0].startsWith ("The Corvane device was disconnected.")) << shownMessages[0];
    // The message counts slots from one, so row 1 reads "2 P1", with the name it had before the
    // reset. The second reset reached the unit but was not carried out, so it is listed as not
    // done.
    EXPECT_TRUE (shownMessages[0].contains ("Done: 1 of 3 (2 P1)\nNot done: 3 P2, 4 P3")) << shownMessages[0];
    EXPECT_TRUE (screen->mUnitList.isEnabled());
    EXPECT_EQ (unitNames (unit, 4), "P0,PRESET 1,P2,P3");
}

TEST_F (KRPresetLive, SilentUnitHitsTheTimeOut)
{
    auto& unit = open();
    screen->mUnitList.selectRow (1, true, true);
    DialogRunner::scriptExitCode (0);
    unit.setSilent (true);
    screen->confirmEraseOrReset (1);
    screen->timerCallback();
    pass();
    ASSERT_FALSE (screen->mQueue.isEmpty());

    // Exactly 10000 ms is still within the limit; one more millisecond ends the queue.
    now += 10000;
    screen->timerCallback();
    EXPECT_FALSE (screen->mQueue.isEmpty());
    now += 1;
    screen->timerCallback();
    EXPECT_TRUE (screen->mQueue.isEmpty());
    ASSERT_EQ (shownMessages.size(), 1) << shownMessages.joinIntoString ("\n--\n");
    EXPECT_TRUE (shownMessages[0].contains ("Not done: 2 P1")) << shownMessages[0];
}

TEST_F (KRPresetLive, NamesThatNeverComeAfterAQueueGiveTheListBackAfterTheTimeOut)
{
    auto& unit = open();
    screen->mUnitList.selectRow (1, true, true);
    DialogRunner::scriptExitCode (0);
    screen->confirmEraseOrReset (1);

    // The reset is done; the unit answers the end of the batch, then says nothing more.
    ASSERT_TRUE (eventually ([&] { screen->timerCallback(); pass(); return screen->mQueueIndex == screen->mQueue.size(); }));
    // This tick moves the index past the end, where the screen waits for the unit's closing
    // answer.
    screen->timerCallback();
    ASSERT_GT (screen->mQueueIndex, screen->mQueue.size());
    ReportCodec::Report r {};
    ReportCodec::encodeEvent (r, ReportCodec::Event::operationFinished);
    unit.inject (r);
    // The answer must be in before the unit is silenced. The screen is not ticked here, so the
    // flag is still raised when the loop looks at it.
    ASSERT_TRUE (eventually ([&] { pass(); return findUsbReadThread()->operationFinished.load(); }));
    unit.setSilent (true);
    screen->timerCallback();
    ASSERT_TRUE (screen->mQueue.isEmpty());
    // The queue is over, but the list is locked while it waits for names, under the same limit of
    // 10000 ms.
    EXPECT_FALSE (screen->mUnitList.isEnabled());

    now += 10000;
    screen->timerCallback();
    EXPECT_FALSE (screen->mUnitList.isEnabled());
    now += 1;
    screen->timerCallback();
    EXPECT_TRUE (screen->mUnitList.isEnabled());
    EXPECT_EQ (screen->mQueueIndex, 0);
    EXPECT_EQ (shownMessages, juce::StringArray { "The Corvane device did not send its preset names." });

    // Names that come late still rebuild the list.
    unit.setSilent (false);
    const uint8_t names[] = { ReportCodec::Command::requestNames };
    findUsbWriteThread()->sendMessage (1, names);
    // The reset itself had succeeded, so the late names show the new one in row 1.
    EXPECT_TRUE (eventually ([&] { screen->timerCallback(); pass(); return screen->mUnitList.mRows[1].name.trimEnd() == "PRESET 1"; }));
}
