// The Vanta preset manager on screen, driven by the mouse: preset rows dragged onto the file
// tree back up into the folder under the pointer, tree files dragged onto rows are sent there
// (never inserted), rows dragged within the list move or copy, and the trash resets presets or
// deletes files only after "Yes".
#include "screens/vanta/VantaPresetFixture.h"

#include "screens/vanta/DropChecks.h"
#include "support/MouseDriver.h"

namespace
{
    struct PresetOp
    {
        int kind, sourceSlot, slot;
        bool operator== (const PresetOp& o) const { return kind == o.kind && sourceSlot == o.sourceSlot && slot == o.slot; }
    };

    std::ostream& operator<< (std::ostream& os, const PresetOp& op)
    {
        return os << "{" << op.kind << "," << op.sourceSlot << "," << op.slot << "}";
    }

    class VantaPresetDrags : public VantaPresetLive
    {
    protected:
        void TearDown() override
        {
            mouse.reset();
            VantaPresetLive::TearDown();
        }

    public:
        /** The screen at full size on the desktop over a preset tree holding an empty "backups"
            folder and, when asked, the backups of presets 1 and 2 ("P1.cvn", "P2.cvn"). */
        void openOnScreen (bool withPresetFiles)
        {
            mouse.reset();
            screen.reset();
            destroyController();
            units.clear();
            presetTree().deleteRecursively();
            presetTree().getChildFile ("backups").createDirectory();
            open();
            ASSERT_TRUE (MouseDriver::show (*screen));
            mouse = std::make_unique<MouseDriver> (*screen);

            if (withPresetFiles)
            {
                for (int r : { 1, 2 })
                    screen->mDeviceList.selectRow (r, true, false);

                screen->queueBackups (presetTree());
                ASSERT_TRUE (runQueue());
                ASSERT_TRUE (presetTree().getChildFile ("P2.cvn").existsAsFile());
            }

            // The screen's timer lists the tree again and restores its state before a user
            // gets to pick anything.
            ASSERT_TRUE (MouseDriver::waitFor ([&]
            {
                screen->timerCallback();
                return ! screen->mTreeRestorePending && ! screen->mTreeRefreshRequested;
            }));
            unit->clearLog();
        }

        juce::FileTreeComponent& tree() const
        {
            return *dynamic_cast<juce::FileTreeComponent*> (screen->mBrowser->getDisplayComponent());
        }

        juce::Point<int> treeItem (const juce::String& name) const
        {
            return MouseDriver::treeRow (tree(), presetTree().getChildFile (name));
        }

        juce::Point<int> row (int r)  { return MouseDriver::rowBody (screen->mDeviceList, r); }
        juce::Point<int> gap (int r)  { return MouseDriver::rowTopEdge (screen->mDeviceList, r); }
        juce::Point<int> trash()      { return MouseDriver::on (screen->mTrashImage, screen->mTrashImage.getLocalBounds().getCentre()); }

        void pickRows (std::initializer_list<int> rows)
        {
            bool first = true;

            for (int r : rows)
            {
                mouse->click (row (r), first ? juce::ModifierKeys() : juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
                first = false;
            }
        }

        std::vector<PresetOp> queue() const
        {
            std::vector<PresetOp> ops;

            for (auto& op : screen->mQueue)
                ops.push_back ({ op.kind, op.sourceSlot, op.slot });

            return ops;
        }

        /** The files now in a folder of the tree, by name. */
        juce::String filesIn (const juce::String& folder) const
        {
            juce::StringArray names;

            for (auto& f : presetTree().getChildFile (folder).findChildFiles (juce::File::findFiles, false))
                names.add (f.getFileName());

            names.sort (false);
            return names.joinIntoString (",");
        }

        bool unitGotEndOfBatch()
        {
            for (auto& r : settledLog (*unit, 0))
                if (ReportCodec::messageType (r) == ReportCodec::Type::command && r[2] == 14)
                    return true;

            return false;
        }

        std::unique_ptr<MouseDriver> mouse;
    };
}

TEST_F (VantaPresetDrags, DragsBetweenTheListAndTheTreeEndAsTheUnitHoldsThem)
{
    struct Case
    {
        const char* name;
        bool withPresetFiles;
        std::function<void (VantaPresetDrags&)> gesture;
        const char* question;           // the window asking before anything is queued, "" for none
        int answer;
        std::vector<PresetOp> queued;
        const char* unitAfter;
        const char* backups;            // the files of the tree's "backups" folder at the end
    };

    const Case cases[] = {
        { "rows 3 and 5 onto the tree's backups folder", false,
          [] (VantaPresetDrags& t)
          {
              t.pickRows ({ 3, 5 });
              EXPECT_TRUE (t.mouse->drag (t.row (5), t.treeItem ("backups")));
          },
          "", -1, { { 2, 3, 0 }, { 2, 5, 0 } }, "P0,P1,P2,P3,P4,P5,P6,P7", "P3.cvn,P5.cvn" },
        { "tree file P1 onto row 5", true,
          [] (VantaPresetDrags& t)
          {
              t.mouse->click (t.treeItem ("P1.cvn"));
              EXPECT_TRUE (t.mouse->drag (t.treeItem ("P1.cvn"), t.row (5)));
          },
          "Replace impulse", 0, { { 3, 0, 5 } }, "P0,P1,P2,P3,P4,P1,P6,P7", "" },
        { "tree file P1 onto the gap above row 5: sent over row 5, never inserted", true,
          [] (VantaPresetDrags& t)
          {
              t.mouse->click (t.treeItem ("P1.cvn"));
              EXPECT_TRUE (t.mouse->drag (t.treeItem ("P1.cvn"), t.gap (5)));
          },
          "Replace impulse", 0, { { 3, 0, 5 } }, "P0,P1,P2,P3,P4,P1,P6,P7", "" },
        { "tree files P1 and P2 onto row 5, No", true,
          [] (VantaPresetDrags& t)
          {
              t.mouse->click (t.treeItem ("P1.cvn"));
              t.mouse->click (t.treeItem ("P2.cvn"), juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
              EXPECT_TRUE (t.mouse->drag (t.treeItem ("P2.cvn"), t.row (5)));
          },
          "Replace impulse", 1, {}, "P0,P1,P2,P3,P4,P5,P6,P7", "" },
        { "rows 2 and 3 into the gap above row 6", false,
          [] (VantaPresetDrags& t)
          {
              t.pickRows ({ 2, 3 });
              EXPECT_TRUE (t.mouse->drag (t.row (2), t.gap (6)));
          },
          "", -1, { { 1, 3, 5 }, { 1, 2, 4 } }, "P0,P1,P4,P5,P2,P3,P6,P7", "" },
        { "rows 5 and 6 into the gap above row 2", false,
          [] (VantaPresetDrags& t)
          {
              t.pickRows ({ 5, 6 });
              EXPECT_TRUE (t.mouse->drag (t.row (6), t.gap (2)));
          },
          "", -1, { { 1, 5, 2 }, { 1, 6, 3 } }, "P0,P1,P5,P6,P2,P3,P4,P7", "" },
        { "rows 2 and 3 onto row 4", false,
          [] (VantaPresetDrags& t)
          {
              t.pickRows ({ 2, 3 });
              EXPECT_TRUE (t.mouse->drag (t.row (3), t.row (4)));
          },
          "Duplicate presets", 0, { { 4, 3, 5 }, { 4, 2, 4 } }, "P0,P1,P2,P3,P2,P3,P6,P7", "" },
        { "rows 1 and 4 onto the trash", false,
          [] (VantaPresetDrags& t)
          {
              t.pickRows ({ 1, 4 });
              EXPECT_TRUE (t.mouse->drag (t.row (4), t.trash()));
          },
          "Reset preset", 0, { { 0, 0, 1 }, { 0, 0, 4 } }, "P0,PRESET 1,P2,P3,PRESET 4,P5,P6,P7", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openOnScreen (c.withPresetFiles);

        juce::StringArray asked;

        DropChecks::answerQuestion (asked, c.question, c.answer);

        c.gesture (*this);

        // The timer takes the drop (the tree's backups are queued on the mouse's release).
        screen->timerCallback();
        EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);
        EXPECT_EQ (asked.joinIntoString ("|"), c.question);
        EXPECT_EQ (queue(), c.queued);

        DropChecks::expectNothingLeftOfTheDrag (screen->mDeviceList);

        ASSERT_TRUE (runQueue());
        EXPECT_EQ (unitNames (8), c.unitAfter);
        EXPECT_EQ (listNames (8), c.unitAfter);
        EXPECT_EQ (filesIn ("backups"), c.backups);

        // A backup leaves the unit's memory as it was: no end-of-batch report is asked for.
        if (juce::String (c.backups).isNotEmpty())
        {
            EXPECT_FALSE (unitGotEndOfBatch());
        }
    }
}

TEST_F (VantaPresetDrags, TreeFilesDraggedOntoTheTrashAreDeletedOnlyAfterYes)
{
    openOnScreen (true);
    const auto p1 = presetTree().getChildFile ("P1.cvn"), p2 = presetTree().getChildFile ("P2.cvn");

    mouse->click (treeItem ("P1.cvn"));
    DialogRunner::scriptExitCode (1);
    ASSERT_TRUE (mouse->drag (treeItem ("P1.cvn"), trash()));
    EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);
    EXPECT_TRUE (p1.existsAsFile());

    DialogRunner::scriptExitCode (0);
    ASSERT_TRUE (mouse->drag (treeItem ("P1.cvn"), trash()));
    EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);
    EXPECT_FALSE (p1.existsAsFile());
    EXPECT_TRUE (p2.existsAsFile());

    // Nothing was asked of the unit.
    screen->timerCallback();
    EXPECT_TRUE (screen->mQueue.isEmpty());
    EXPECT_EQ (unitNames (8), "P0,P1,P2,P3,P4,P5,P6,P7");
}

TEST_F (VantaPresetDrags, ATreeFileStillSelectedAfterWorkOnTheUnitIsTheOneDropped)
{
    openOnScreen (true);
    mouse->click (treeItem ("P1.cvn"));

    // Meanwhile, preset 3 is reset from the unit's list.
    pickRows ({ 3 });
    DialogRunner::scriptExitCode (0);
    ASSERT_TRUE (mouse->drag (row (3), trash()));
    ASSERT_TRUE (runQueue());
    ASSERT_EQ (unitNames (8), "P0,P1,P2,PRESET 3,P4,P5,P6,P7");

    // The file still selected in the tree is what a drag of it carries.
    ASSERT_EQ (tree().getNumSelectedItems(), 1);
    DialogRunner::scriptExitCode (0);
    ASSERT_TRUE (mouse->drag (treeItem ("P1.cvn"), row (5)));
    screen->timerCallback();
    ASSERT_TRUE (runQueue());
    EXPECT_EQ (unitNames (8), "P0,P1,P2,PRESET 3,P4,P1,P6,P7");

    DialogRunner::scriptExitCode (0);
    ASSERT_TRUE (mouse->drag (treeItem ("P1.cvn"), trash()));
    EXPECT_FALSE (presetTree().getChildFile ("P1.cvn").existsAsFile());
    EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);
}

TEST_F (VantaPresetDrags, TreeFilesReachingPastTheLastSlotAreRefused)
{
    presetTree().deleteRecursively();

    for (auto* name : { "F1.cvn", "F2.cvn", "F3.cvn" })
        presetTree().getChildFile (name).replaceWithText ("<preset/>");

    open();
    ASSERT_TRUE (MouseDriver::show (*screen));
    mouse = std::make_unique<MouseDriver> (*screen);

    mouse->click (treeItem ("F1.cvn"));
    mouse->click (treeItem ("F3.cvn"), juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    ASSERT_EQ (screen->mFileCount.getText(), "Selected files: 3");

    // Row 126 leaves room for two: "Ok" to the refusal.
    juce::StringArray asked;
    DropChecks::answerQuestion (asked, "Warning", 1);
    ASSERT_TRUE (mouse->drag (treeItem ("F2.cvn"), row (126)));
    screen->timerCallback();
    EXPECT_EQ (asked.joinIntoString ("|"), "Warning");
    EXPECT_TRUE (screen->mQueue.isEmpty());
    EXPECT_EQ (screen->getTimerInterval(), VantaPresetManager::fastTickMs);
    DropChecks::expectNothingLeftOfTheDrag (screen->mDeviceList);
    EXPECT_EQ (unitNames (8), "P0,P1,P2,P3,P4,P5,P6,P7");
}

TEST_F (VantaPresetDrags, TheActionShowsWhatADropWouldDoAndACancelledDragLeavesNothing)
{
    openOnScreen (true);
    const auto background = MouseDriver::on (*screen, { 700, 660 });

    // Each drag visits its stops in turn, holding at each while the timer ticks, and is let go
    // over the screen's background, where nothing takes it.
    const DropChecks::HoverDrags drags {
        { row (2),
          { { "the gap above row 6", gap (6), "MOVE" },
            { "row 6", row (6), "REPLACE" },
            { "the tree", treeItem ("backups"), "SAVE" },
            { "the trash", trash(), "ERASE" } } },
        { treeItem ("P1.cvn"),
          { { "the gap above row 5", gap (5), "REPLACE" },
            { "the trash", trash(), "ERASE" } } },
    };

    DropChecks::expectHoverActionsAndNothingFromACancelledDrop (*mouse, *screen, [&] { screen->timerCallback(); }, drags, background, screen->mDeviceList);

    EXPECT_EQ (unitNames (8), "P0,P1,P2,P3,P4,P5,P6,P7");
    EXPECT_TRUE (presetTree().getChildFile ("P1.cvn").existsAsFile());
    EXPECT_EQ (filesIn ("backups"), "");
}
