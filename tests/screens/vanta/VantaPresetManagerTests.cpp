// The Vanta preset manager against a simulated Vanta in-process: resets, moves, copies and
// file drops end with the unit's names as the list shows them, and backups write one file
// per preset under each answer to the file-exists prompt.
#include "usb/LinkFixture.h"

#include "device/MainTraitement.h"
#include "screens/vanta/VantaPresetManager.h"
#include "ui/DialogRunner.h"
#include "ui/ReplaceDialogComponent.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

using Model = SimUnitModel::Model;

namespace
{
    class VantaPresetLive : public LinkFixture
    {
    protected:
        void TearDown() override
        {
            screen.reset();
            DialogRunner::clearScript();
            LinkFixture::TearDown();
        }

    public:
        void open()
        {
            auto& controller = buildController();
            controller.mWelcomePresetManagerShown = 1;
            controller.mUpdateAlert = 0;
            unit = &addUnit (settingsFor (Model::vanta, 2, 3, 20));
            unit->setFramePeriodMicroseconds (0);
            unit->withModel ([] (SimUnitModel& m)
            {
                for (int i = 0; i < 8; ++i)
                    m.presetNames[(size_t) i] = "P" + std::to_string (i);
            });
            ASSERT_TRUE (link (controller, *unit, 3));
            controller.mReconnectRequested = 0;
            const uint8_t names[] = { ReportCodec::Command::requestNames };
            findUsbWriteThread()->sendMessage (1, names);
            ASSERT_TRUE (eventually ([&] { pass(); return controller.getPresetName (7).trimEnd() == "P7"
                                                        && controller.getPresetName (127).isNotEmpty(); }, 4000));

            screen = std::make_unique<VantaPresetManager>();
            screen->stopTimer();
            screen->showStopMessage = [this] (const juce::String& m) { shownMessages.add (m); };
            settledLog (*unit, 0);
            unit->clearLog();
        }

        bool runQueue (int timeoutMs = 6000)
        {
            return eventually ([&]
            {
                screen->timerCallback();
                pass();
                return screen->mQueue.isEmpty() && screen->mStepIndex == 0;
            }, timeoutMs);
        }

        juce::String unitNames (int count)
        {
            juce::StringArray names;
            unit->withModel ([&] (SimUnitModel& m)
            {
                for (int i = 0; i < count; ++i)
                    names.add (m.presetNames[(size_t) i]);
            });
            return names.joinIntoString (",");
        }

        juce::String listNames (int count)
        {
            // The rebuilt list follows the names the unit sends back.
            eventually ([&]
            {
                screen->timerCallback();
                pass();

                return listNamesNow (count) == unitNames (count);
            });
            return listNamesNow (count);
        }

        juce::String listNamesNow (int count)
        {
            juce::StringArray names;

            for (int i = 0; i < count; ++i)
                names.add (screen->mDeviceList.mRows[i].name.trimEnd());

            return names.joinIntoString (",");
        }

        void dropOwnRows (std::initializer_list<int> rows, int dropRow, bool insert)
        {
            auto& list = screen->mDeviceList;
            list.deselectAllRows();

            for (int r : rows)
                list.selectRow (r, true, false);

            list.mDragFromSelf = true;
            list.mMovedWithinList = true;
            list.mInsertMode = insert;
            list.mDropRow = dropRow;
            list.mDropped = true;
        }

        juce::int64 now = 1000;
        juce::StringArray shownMessages;
        SimUnitServer* unit = nullptr;
        std::unique_ptr<VantaPresetManager> screen;
    };
}

TEST_F (VantaPresetLive, ResetsMovesAndCopiesEndAsTheUnitHoldsThem)
{
    struct Case
    {
        const char* name;
        std::function<void (VantaPresetLive&)> act;
        std::vector<std::pair<int, int>> queued;   // (source, target) or (slot, slot) for resets
        const char* unitAfter;
    };

    const Case cases[] = {
        { "move rows 2 and 3 down to 6", [] (VantaPresetLive& t) { t.dropOwnRows ({ 2, 3 }, 6, true); },
          { { 3, 5 }, { 2, 4 } }, "P0,P1,P4,P5,P2,P3,P6,P7" },
        { "move rows 5 and 6 up to 2", [] (VantaPresetLive& t) { t.dropOwnRows ({ 5, 6 }, 2, true); },
          { { 5, 2 }, { 6, 3 } }, "P0,P1,P5,P6,P2,P3,P4,P7" },
        { "copy rows 2 and 3 onto 3", [] (VantaPresetLive& t) { DialogRunner::scriptExitCode (0); t.dropOwnRows ({ 2, 3 }, 3, false); },
          { { 3, 4 }, { 2, 3 } }, "P0,P1,P2,P2,P3,P5,P6,P7" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        screen.reset();
        destroyController();
        units.clear();
        open();
        c.act (*this);
        screen->timerCallback();
        std::vector<std::pair<int, int>> queued;

        for (auto& op : screen->mQueue)
            queued.push_back ({ op.sourceSlot, op.slot });

        EXPECT_EQ (queued, c.queued);
        ASSERT_TRUE (runQueue());
        EXPECT_EQ (unitNames (8), c.unitAfter);
        EXPECT_EQ (listNames (8), c.unitAfter);
    }
}

TEST_F (VantaPresetLive, ResetAsksFirstAndRefusalsSendNothing)
{
    open();
    screen->mDeviceList.selectRow (1, true, true);
    screen->mDeviceList.selectRow (4, true, false);
    DialogRunner::scriptExitCode (1);
    EXPECT_TRUE (screen->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey), &screen->mDeviceList));
    EXPECT_TRUE (screen->mQueue.isEmpty());

    // Three files onto row 126: past the last slot.
    for (int i = 0; i < 3; ++i)
    {
        ListBoxItem row;
        row.file = juce::File ("/nonexistent/x.cvn");
        screen->mTransferItems.add (row);
    }

    DialogRunner::scriptExitCode (1);
    screen->mDeviceList.mDragFromSelf = false;
    screen->mDeviceList.mMovedWithinList = false;
    screen->mDeviceList.mDropRow = 126;
    screen->mDeviceList.mDropped = true;
    screen->timerCallback();
    EXPECT_TRUE (screen->mQueue.isEmpty());
    EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);
    EXPECT_EQ (screen->getTimerInterval(), VantaPresetManager::fastTickMs);

    screen->stopTimer();
    screen->mDeviceList.selectRow (1, true, true);
    screen->mDeviceList.selectRow (4, true, false);
    DialogRunner::scriptExitCode (0);
    screen->confirmErase (true);
    ASSERT_TRUE (runQueue());
    const auto names = unitNames (6);
    EXPECT_NE (names.indexOf ("P0,"), -1);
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
    const uint8_t names[] = { ReportCodec::Command::requestNames };
    findUsbWriteThread()->sendMessage (1, names);
    ASSERT_TRUE (eventually ([&] { pass(); return MainTraitement::getInstance()->getPresetName (3).trim() == "a/../b"; }));
    screen->buildDeviceList();

    struct Case { const char* name; std::vector<int> answers; const char* files; };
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

        for (auto& f : folder.findChildFiles (juce::File::findFiles, false))
            if (f.getFileName() != "P1.cvn" && f.getFileName() != "P2.cvn")
                f.deleteFile();

        folder.getChildFile ("P1.cvn").replaceWithText ("old P1");
        folder.getChildFile ("P2.cvn").replaceWithText ("old P2");

        for (int a : c.answers)
            DialogRunner::script ({ [] (juce::Component& w) { dynamic_cast<ReplaceDialogComponent&> (w).mResult = "P1 renamed"; }, a });

        screen->mDeviceList.deselectAllRows();

        for (int r : { 1, 2, 3, 4 })
            screen->mDeviceList.selectRow (r, true, false);

        unit->clearLog();
        screen->queueBackups (folder);
        ASSERT_EQ (screen->mQueue.size(), 4);
        ASSERT_TRUE (runQueue());
        EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);

        juce::StringArray written;
        for (auto& f : folder.findChildFiles (juce::File::findFiles, false))
            written.add (f.getFileName());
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

TEST_F (VantaPresetLive, APulledCableStopsTheQueueAndSaysWhatWasDone)
{
    open();

    for (int r : { 1, 2, 3 })
        screen->mDeviceList.selectRow (r, true, false);

    DialogRunner::scriptExitCode (0);
    screen->confirmErase (true);
    unit->vanishAtReport (2);
    ASSERT_TRUE (eventually ([&] { screen->timerCallback(); if (findUsbWriteThread() != nullptr) pass(); return screen->mQueue.isEmpty(); }, 6000));
    EXPECT_TRUE (VantaPresetManager::lastStopMessage.contains ("Done: 1 of 3 (2 P1)")) << VantaPresetManager::lastStopMessage;
    EXPECT_TRUE (screen->mDeviceList.isEnabled());
    EXPECT_EQ (shownMessages.size(), 1);
}

TEST_F (VantaPresetLive, PresetFilesDroppedOnRowsLandThereAndTrashedFilesGoOnlyAfterYes)
{
    open();
    auto folder = dataDir.getFolder().getChildFile ("presets");
    folder.createDirectory();

    for (int r : { 1, 2 })
        screen->mDeviceList.selectRow (r, true, false);

    screen->queueBackups (folder);
    ASSERT_TRUE (runQueue());
    const juce::Array<juce::File> files { folder.getChildFile ("P1.cvn"), folder.getChildFile ("P2.cvn") };
    ASSERT_TRUE (files[0].existsAsFile() && files[1].existsAsFile());

    struct Case { const char* name; bool insert; int answer; const char* unitAfter; };
    const Case cases[] = {
        { "replace rows 5 and 6, No", false, 1, "P0,P1,P2,P3,P4,P5,P6,P7" },
        { "replace rows 5 and 6, Yes", false, 0, "P0,P1,P2,P3,P4,P1,P2,P7" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        screen->mTransferItems.clear();

        for (auto& f : files)
        {
            ListBoxItem row;
            row.file = f;
            screen->mTransferItems.add (row);
        }

        DialogRunner::scriptExitCode (c.answer);
        auto& list = screen->mDeviceList;
        list.mDragFromSelf = false;
        list.mMovedWithinList = false;
        list.mInsertMode = c.insert;
        list.mDropRow = 5;
        list.mDropped = true;
        screen->timerCallback();
        EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);
        ASSERT_TRUE (runQueue());
        EXPECT_EQ (unitNames (8), c.unitAfter);
    }

    // Tree files on the trash: kept after "No", deleted after "Yes".
    screen->mTransferItems.clear();
    ListBoxItem row;
    row.file = files[0];
    screen->mTransferItems.add (row);
    DialogRunner::scriptExitCode (1);
    screen->confirmErase (false);
    EXPECT_TRUE (files[0].existsAsFile());
    DialogRunner::scriptExitCode (0);
    screen->confirmErase (false);
    EXPECT_FALSE (files[0].existsAsFile());
    EXPECT_TRUE (files[1].existsAsFile());
}
