// The Vanta memory manager on screen, driven by the mouse: rows and files dragged between the
// real lists, the file tree and the trash end as exactly the queue, the unit's commands and
// the slots the drop asked for, with no drop highlight left behind.
#include "screens/vanta/VantaMemoryFixture.h"

#include "files/ComputerCabinets.h"
#include "screens/vanta/DropChecks.h"
#include "support/MouseDriver.h"

namespace
{
    class VantaMemoryDrags : public VantaMemoryLive
    {
    protected:
        void TearDown() override
        {
            mouse.reset();
            VantaMemoryLive::TearDown();
        }

    public:
        /** The screen at full size on the desktop, the unit holding the cabinets and bank 0,
            the computer offering the cabinets (memory view) or the user files (tree of a bank). */
        void openOnScreen (const juce::StringArray& cabinets, const juce::StringArray& bank0, int bank,
                           const juce::StringArray& computer)
        {
            mouse.reset();
            screen.reset();
            destroyController();
            units.clear();

            const auto folder = dataDir.getFolder().getChildFile ("impulses");
            folder.deleteRecursively();

            for (auto& name : bank >= 0 ? computer : juce::StringArray())
                impulseFile (name);

            open (cabinets, bank0, [&] (MainTraitement& c)
            {
                c.mGuiSize = 1.0f;
                c.mUserImpulseFolder = folder;
            });

            ASSERT_TRUE (MouseDriver::show (*screen));
            mouse = std::make_unique<MouseDriver> (*screen);

            if (bank >= 0)
            {
                auto& tab = screen->mModeButtons[(size_t) bank + 1];
                mouse->click (MouseDriver::on (tab, tab.getLocalBounds().getCentre()));
                ASSERT_EQ (screen->mMode, bank + 1);
                ASSERT_TRUE (screen->mBrowser->isShowing());

                // The screen's timer restores the tree's state after the listing changes,
                // before a user gets to pick files.
                ASSERT_TRUE (MouseDriver::waitFor ([&] { screen->tick(); return ! screen->mTreeRestorePending; }));
            }
            else
            {
                offerCabinets (computer);
            }
        }

        /** The computer list as the catalogue pass leaves it: one row per cabinet, its file on disk. */
        void offerCabinets (const juce::StringArray& names)
        {
            juce::Array<CabinetInfo> catalogue;

            for (auto& name : names)
            {
                CabinetInfo info;
                info.name = name;
                info.flag = 1;
                info.type = 0;
                info.source = CabinetInfo::sourceComputer;
                info.sizeName = "4x12";
                catalogue.add (info);
                auto file = ComputerCabinets::getCabinetFile (gCabinetFolder, name);
                file.getParentDirectory().createDirectory();
                file.replaceWithText ("cabinet");
            }

            // The controller's own passes (the computer's cabinets scanned as it starts, then the
            // catalogue built from the lists) give the list its input when they end, and a
            // rebuild the screen started would swallow the filter request: the catalogue is
            // offered once all of them are done and their ends taken, as the pass leaves it.
            auto& controller = *MainTraitement::getInstance();
            auto quiet = [&]
            {
                return (controller.mCabinetScanThread == nullptr || ! controller.mCabinetScanThread->isThreadRunning())
                    && ! getGlobalFilterThread().isThreadRunning() && ! screen->mFilterThread->isThreadRunning();
            };
            ASSERT_TRUE (MouseDriver::waitFor ([&] { return quiet() && (MouseDriver::pump(), quiet()); }));
            screen->mFilterThread->setMergedInput (catalogue);
            screen->mFilterThread->startFiltering (1);
            ASSERT_TRUE (MouseDriver::waitFor ([&] { return screen->mLocalList.mRows.size() == names.size(); }));
        }

        juce::FileTreeComponent& tree() const
        {
            return *dynamic_cast<juce::FileTreeComponent*> (screen->mBrowser->getDisplayComponent());
        }

        juce::Point<int> treeFile (const juce::String& name) const
        {
            return MouseDriver::treeRow (tree(), dataDir.getFolder().getChildFile ("impulses").getChildFile (name));
        }

        /** Clicks the first point, Ctrl-clicks the others, as a user picks rows one by one. */
        void pick (const juce::Array<juce::Point<int>>& points)
        {
            for (int i = 0; i < points.size(); ++i)
                mouse->click (points[i], i == 0 ? juce::ModifierKeys() : juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
        }

        void pickDeviceRows (std::initializer_list<int> rows)
        {
            juce::Array<juce::Point<int>> points;

            for (int r : rows)
                points.add (MouseDriver::rowBody (screen->mDeviceList, r));

            pick (points);
        }

        juce::Point<int> deviceRow (int row)  { return MouseDriver::rowBody (screen->mDeviceList, row); }
        juce::Point<int> deviceGap (int row)  { return MouseDriver::rowTopEdge (screen->mDeviceList, row); }

        /** Low in a row, below its middle: still that row, not the next. */
        juce::Point<int> deviceRowLow (int row)
        {
            const auto r = screen->mDeviceList.getRowPosition (row, true);
            return MouseDriver::on (screen->mDeviceList, { r.getCentreX(), r.getBottom() - r.getHeight() / 5 });
        }
        juce::Point<int> trash()              { return MouseDriver::on (screen->mTrashImage, screen->mTrashImage.getLocalBounds().getCentre()); }

        std::unique_ptr<MouseDriver> mouse;
    };
}

TEST_F (VantaMemoryDrags, DragsBetweenTheListsTheTreeAndTheTrashEndAsTheUnitHoldsThem)
{
    struct Case
    {
        const char* name;
        juce::StringArray cabinets, bank0;
        int bank;                       // -1: the cabinet memory; else the bank shown
        juce::StringArray computer;     // computer cabinets, or user files in the tree
        std::function<void (VantaMemoryDrags&)> gesture;
        const char* question;           // the window asking before anything is queued, "" for none
        int answer;
        std::vector<Op> queued;
        const char* unitAfter;
        const char* commands;
    };

    const Case cases[] = {
        { "rows 5 and 6 up into the gap above row 2", eightNames, {}, -1, {},
          [] (VantaMemoryDrags& t)
          {
              t.pickDeviceRows ({ 5, 6 });
              EXPECT_TRUE (t.mouse->drag (t.deviceRow (5), t.deviceGap (2)));
          },
          "", -1, { { 1, 2, 5, 3 }, { 1, 3, 6, 1 } }, "C0,C1,C5,C6,C2,C3,C4,C7",
          "[109, 5, 2, 0] [109, 6, 3, 0] [14] [8, 0]" },
        { "rows 2 and 3 down into the gap above row 6", eightNames, {}, -1, {},
          [] (VantaMemoryDrags& t)
          {
              t.pickDeviceRows ({ 2, 3 });
              EXPECT_TRUE (t.mouse->drag (t.deviceRow (3), t.deviceGap (6)));
          },
          "", -1, { { 1, 5, 2, 3 }, { 1, 5, 2, 1 } }, "C0,C1,C4,C5,C2,C3,C6,C7",
          "[109, 2, 5, 0] [109, 2, 5, 0] [14] [8, 0]" },
        { "rows 2 and 3 dropped on row 3, inside themselves", eightNames, {}, -1, {},
          [] (VantaMemoryDrags& t)
          {
              t.pickDeviceRows ({ 2, 3 });
              EXPECT_TRUE (t.mouse->drag (t.deviceRow (2), t.deviceRow (3)));
          },
          "", -1, {}, "C0,C1,C2,C3,C4,C5,C6,C7", "" },
        { "two computer cabinets onto the free row", eightNames, {}, -1, { "Xa", "Yb" },
          [] (VantaMemoryDrags& t)
          {
              t.pick ({ MouseDriver::rowBody (t.screen->mLocalList, 0), MouseDriver::rowBody (t.screen->mLocalList, 1) });
              EXPECT_TRUE (t.mouse->drag (MouseDriver::rowBody (t.screen->mLocalList, 1), t.deviceRow (8)));
          },
          "", -1, { { 2, 8, 0, 4 }, { 2, 9, 0, 1 } }, "C0,C1,C2,C3,C4,C5,C6,C7,Xa,Yb", "[14] [8, 0]" },
        { "a computer cabinet into the gap above row 3", eightNames, {}, -1, { "Xa" },
          [] (VantaMemoryDrags& t)
          {
              EXPECT_TRUE (t.mouse->drag (MouseDriver::rowBody (t.screen->mLocalList, 0), t.deviceGap (3)));
          },
          "", -1, { { 2, 3, 0, 4 } }, "C0,C1,C2,Xa,C3,C4,C5,C6,C7", "[14] [8, 0]" },
        { "a computer cabinet let go low in row 3 replaces row 3", eightNames, {}, -1, { "Xa" },
          [] (VantaMemoryDrags& t)
          {
              EXPECT_TRUE (t.mouse->drag (MouseDriver::rowBody (t.screen->mLocalList, 0), t.deviceRowLow (3)));
          },
          "Replace impulse", 0, { { 0, 3, 0, 2 }, { 3, 3, 0, 2 } }, "C0,C1,C2,Xa,C4,C5,C6,C7",
          "[108, 3, 0] [14] [8, 0]" },
        { "two user files from the tree over bank rows 1 and 2", eightNames, { "U0", "U1", "U2", "U3" }, 0, { "A.wav", "B.wav" },
          [] (VantaMemoryDrags& t)
          {
              t.pick ({ t.treeFile ("A.wav"), t.treeFile ("B.wav") });
              EXPECT_TRUE (t.mouse->drag (t.treeFile ("A.wav"), t.deviceRow (1)));
          },
          "Replace impulse", 0, { { 0, 1, 0, 2 }, { 0, 1, 0, 1 }, { 3, 1, 0, 2 }, { 3, 2, 0, 2 } }, "U0,A,B,U3",
          "[108, 1, 1] [108, 1, 1] transfer transfer [14] [8, 1]" },
        { "rows 3, 6 and 7 onto the trash", eightNames, {}, -1, {},
          [] (VantaMemoryDrags& t)
          {
              t.pickDeviceRows ({ 3, 6, 7 });
              EXPECT_TRUE (t.mouse->drag (t.deviceRow (6), t.trash()));
          },
          "Erase Cabinets", 0, { { 0, 3, 0, 2 }, { 0, 5, 0, 1 }, { 0, 5, 0, 1 } }, "C0,C1,C2,C4,C5",
          "[108, 3, 0] [108, 5, 0] [108, 5, 0] [14] [8, 0]" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openOnScreen (c.cabinets, c.bank0, c.bank, c.computer);

        juce::StringArray asked;

        DropChecks::answerQuestion (asked, c.question, c.answer);

        c.gesture (*this);

        // The timer's tick takes the drop; the trash queues at once. Either way the first
        // entry has gone to the unit before anything else happens (its state says so).
        if (screen->mDeviceList.mDropped)
            screen->tick();

        EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);
        EXPECT_EQ (asked.joinIntoString ("|"), c.question);
        EXPECT_EQ (queue(), c.queued);

        DropChecks::expectNothingLeftOfTheDrag (screen->mDeviceList);

        ASSERT_TRUE (runQueue (15000));
        EXPECT_EQ (unitNames (c.bank), c.unitAfter);
        EXPECT_EQ (listNames(), c.unitAfter);
        EXPECT_EQ (commands().joinIntoString (" "), c.commands);
    }
}

TEST_F (VantaMemoryDrags, UserFilesDraggedOntoTheFreeRowAreWrittenThereOneByOne)
{
    openOnScreen (eightNames, { "U0", "U1" }, 0, { "Room One.wav", "Hall (2).wav", "Plate.wav" });
    ASSERT_EQ (screen->mDeviceList.mRows.size(), 3);

    // The tree lists the files by name; a Shift-click takes the range.
    mouse->click (treeFile ("Hall (2).wav"));
    mouse->click (treeFile ("Room One.wav"), juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (screen->mSelectedLabel.getText(), "Selected files: 3");
    ASSERT_TRUE (mouse->drag (treeFile ("Plate.wav"), deviceRow (2)));
    ASSERT_TRUE (screen->mDeviceList.mDropped);
    screen->tick();
    EXPECT_EQ (queue(), (std::vector<Op> { { 2, 2, 0, 4 }, { 2, 3, 0, 1 }, { 2, 4, 0, 1 } }));
    EXPECT_EQ (screen->mQueue[0].deviceName, "Hall  2 ");

    // The file counter and the bar during the run: one file at a time, never backwards.
    juce::StringArray labels;
    double lastProgress = 0.0;
    bool progressWentBack = false;
    ASSERT_TRUE (eventually ([&]
    {
        screen->tick();
        pass();
        const auto text = screen->mFileProgressLabel.getText();
        if (text.isNotEmpty() && ! labels.contains (text))
            labels.add (text);
        if (! screen->mQueue.isEmpty())
        {
            progressWentBack = progressWentBack || screen->mProgress < lastProgress - 1e-9;
            lastProgress = screen->mProgress;
        }
        return screen->mQueue.isEmpty() && screen->mStepIndex == 0;
    }, 10000));
    EXPECT_EQ (labels.joinIntoString ("|"), "Hall (2).wav [1/3]|Plate.wav [2/3]|Room One.wav [3/3]");
    EXPECT_FALSE (progressWentBack);
    EXPECT_EQ (unitNames (0), "U0,U1,Hall  2 ,Plate,Room One");
    EXPECT_EQ (listNames(), "U0,U1,Hall  2 ,Plate,Room One");
    EXPECT_EQ (commands().joinIntoString (" "), "transfer transfer transfer [14] [8, 1]");
    EXPECT_TRUE (screen->mDeviceList.isEnabled());
}

TEST_F (VantaMemoryDrags, TheActionShowsWhatADropWouldDoAndACancelledDragLeavesNothing)
{
    openOnScreen (eightNames, {}, -1, { "Xa" });
    auto& list = screen->mDeviceList;
    const auto background = MouseDriver::on (*screen, { 700, 660 });

    // Each drag visits its stops in turn, holding at each while the timer ticks, and is let go
    // over the screen's background, where nothing takes it.
    const DropChecks::HoverDrags drags {
        { MouseDriver::rowBody (screen->mLocalList, 0),
          { { "the gap above row 3", deviceGap (3), "INSERT" },
            { "the free row", deviceRow (8), "ADD" },
            { "row 5", deviceRow (5), "REPLACE" } } },
        { deviceRow (2),
          { { "the gap above row 6", deviceGap (6), "MOVE" },
            { "the gap below itself", deviceGap (3), "" },
            { "the trash", trash(), "ERASE" } } },
    };

    DropChecks::expectHoverActionsAndNothingFromACancelledDrop (*mouse, *screen, [&] { screen->tick(); }, drags, background, list);

    EXPECT_EQ (unitNames (-1), "C0,C1,C2,C3,C4,C5,C6,C7");
    EXPECT_TRUE (commands().isEmpty());
}
