/*
 * Puts a real KRImpulseManager in front of a simulated unit and gives the tests the moves a user
 * makes on it. A test calls linkUnit first, then creates its files, then calls openScreen, because
 * the screen reads the controller and the drag helpers need an existing screen. Drags enter
 * through the unit list's own drop target methods, tick() runs one step of the screen's work, and
 * runQueue() alternates ticks with link traffic until the work is over. Results are read back as
 * comma-joined names, from the simulator's slots and from the list's rows, so that the two can be
 * compared directly.
 */
#pragma once

// The memory manager against a simulated KR-404 behind a socket: the unit's cabinet list and
// user bank 0 are seeded by name, rows are dragged between the screen's real lists, and the
// screen's timers are ticked by hand so that every step can be followed.
#include "usb/LinkFixture.h"

#include "BrowserSelection.h"

#include "app/ShellState.h"
#include "device/FactoryCabinetNames.h"
#include "device/TransferQueues.h"
#include "files/ComputerCabinets.h"
#include "screens/kr/KRImpulseManager.h"
#include "ui/DialogRunner.h"
#include "ui/VeldmarkMessageWindow.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

#include "support/TestImpulseFiles.h"

class KRImpulseLive : public LinkFixture
{
protected:
    using Model = SimUnitModel::Model;

    void SetUp() override
    {
        LinkFixture::SetUp();
        ComputerCabinets::setList ({});
    }

    // The screen goes first, while the link and controller of the base fixture still exist. The
    // dialog script and the computer's cabinet list are static, so they are emptied to keep them
    // out of the next test.
    void TearDown() override
    {
        screen.reset();
        DialogRunner::clearScript();
        ComputerCabinets::setList ({});
        LinkFixture::TearDown();
    }

    // The name field is 58 bytes from byte 3. It is zeroed first so that a shorter name leaves no
    // tail of an older one; a name of 58 bytes or more is cut and has no terminator.
    static void putName (uint8_t* record, const juce::String& name)
    {
        std::fill (record + 3, record + 3 + 58, (uint8_t) 0);
        std::memcpy (record + 3, name.toRawUTF8(), juce::jmin ((size_t) 58, name.getNumBytesAsUTF8()));
    }

    /** Links a KR-404 whose cabinet list and user bank 0 hold these names, packed. */
    SimUnitServer& linkUnit (const juce::StringArray& cabinets, const juce::StringArray& userFiles)
    {
        auto& controller = buildController();
        controller.mGuiSize = 1.0f;
        controller.mWelcomeMemoryManagerShown = 1;
        controller.mUserImpulseFolder = userFolder();
        auto& unit = addUnit (settingsFor (Model::kr404, 2, 3, 20));
        unit.setFramePeriodMicroseconds (0);
        // Byte 0 set to 1 marks a slot as used; cleared slots read as empty. The lists passed in
        // must not be longer than the slot tables, since the index is not checked.
        unit.withModel ([&] (SimUnitModel& m)
        {
            for (auto& r : m.cabinetSlots)
                r = {};

            for (int i = 0; i < cabinets.size(); ++i)
            {
                m.cabinetSlots[(size_t) i][0] = 1;
                putName (m.cabinetSlots[(size_t) i].data(), cabinets[i]);
            }

            for (auto& bank : m.userSlots)
                for (auto& r : bank)
                    r = {};

            for (int i = 0; i < userFiles.size(); ++i)
            {
                m.userSlots[0][(size_t) i][0] = 1;
                putName (m.userSlots[0][(size_t) i].data(), userFiles[i]);
            }
        });
        EXPECT_TRUE (link (controller, unit, 1));
        controller.mReconnectRequested = 0;
        auto* reader = findUsbReadThread();
        // List 0 is the cabinets and list 1 is user bank 0. Both must have arrived before a screen
        // opens, or it would start from lists the unit has not sent yet.
        EXPECT_TRUE (eventually ([&] { pass(); return reader->listTimes[0].load() > 0 && reader->listTimes[1].load() > 0; }, 4000));
        return unit;
    }

    // Both timers are stopped so that nothing advances between a test's own ticks. Messages and
    // notices are collected in the fixture instead of being shown, and the watchdog reads the
    // fixture's clock. A test that reopens the screen resets it first, as the new one is built
    // before the assignment destroys the old.
    void openScreen()
    {
        screen = std::make_unique<KRImpulseManager>();
        screen->stopTimer (KRImpulseManager::stepTimerId);
        screen->stopTimer (KRImpulseManager::estimateTimerId);
        screen->showStopMessage = [this] (const juce::String& m) { shownMessages.add (m); };
        screen->showNoSlotNotice = [this] (const juce::String& m) { notices.add (m); };
        screen->mWatchdog = TransferSteps::StepWatchdog ([this] { return now; });
        screen->setVisible (true);
    }

    juce::File userFolder() const
    {
        auto folder = dataDir.getFolder().getChildFile ("ir");
        folder.createDirectory();
        return folder;
    }

    /** A short recording named name + ".wav" in the user folder. */
    juce::File writeImpulse (const juce::String& name, int spikeAt = 100)
    {
        return TestImpulseFiles::writeRecording (userFolder().getChildFile (name + ".wav"), spikeAt);
    }

    juce::File addCabinet (const juce::String& name)
    {
        return TestImpulseFiles::addComputerCabinet (dataDir.getFolder(), name);
    }

    bool selectInBrowser (const juce::Array<juce::File>& files)
    {
        // The leading :: reaches the free helper that this method hides. The row count is compared
        // as well, so success means the screen has registered the selection, not just the browser.
        return ::selectInBrowser (*screen->mBrowser, files) && screen->mBrowserRows.size() == files.size();
    }

    static int rowHeight() { return 26; }
    // For row 1 this gives 26 + 13 - 2 = 37, a drop on the row itself, while gapAbove (1) gives
    // 28, a drop between rows 0 and 1.
    static int middleOf (int row) { return row * rowHeight() + rowHeight() / 2 - 2; }
    static int gapAbove (int row) { return row * rowHeight() + 2; }

    /** Drags the source's selection (as its own drag description) onto the unit list at y. */
    void dragOntoUnitList (juce::Component& source, const juce::var& description, int y, bool drop = true)
    {
        // Only y chooses the row; x stays at 50. Enter and move come before the drop as in a real
        // drag, and with drop false the drag is left hovering.
        const juce::DragAndDropTarget::SourceDetails details (description, &source, { 50, y });
        auto& target = screen->mUnitList;
        target.itemDragEnter (details);
        target.itemDragMove (details);

        if (drop)
            target.itemDropped (details);
    }

    // The rows are selected in the list and also gathered for its drag description, so both agree.
    // Ranges exclude their end: row 2 is added as { 2, 3 }.
    void dragUnitRows (std::initializer_list<int> rows, int y, bool drop = true)
    {
        auto& list = screen->mUnitList;
        list.deselectAllRows();
        juce::SparseSet<int> selected;

        for (int r : rows)
        {
            list.selectRow (r, true, false);
            selected.addRange ({ r, r + 1 });
        }

        dragOntoUnitList (list, list.getDragSourceDescription (selected), y, drop);
    }

    void dragBrowserSelection (int y)
    {
        // The browser has to be showing its files as a tree for this cast to give a component.
        auto* tree = dynamic_cast<juce::FileTreeComponent*> (screen->mBrowser->getDisplayComponent());
        dragOntoUnitList (*tree, tree->getDragAndDropDescription(), y);
    }

    void tick() { screen->timerCallback (KRImpulseManager::stepTimerId); }

    /** Ticks until the queue has ended and the list was rebuilt from the unit's new slot table. */
    bool runQueue (int timeoutMs = 20000)
    {
        // An empty queue is not enough: the list is disabled while steps run and must be enabled
        // again. Since a queue that was never filled also meets the condition, tests check the
        // queue before they call this.
        return eventually ([&]
        {
            tick();
            pass();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            return screen->mQueue.isEmpty() && screen->mQueueIndex == 0 && screen->mUnitList.isEnabled();
        }, timeoutMs);
    }

    static juce::String names (const std::vector<std::array<uint8_t, SimUnitModel::userRecordSize>>& bank, int count)
    {
        juce::StringArray result;

        for (int i = 0; i < count; ++i)
            result.add (bank[(size_t) i][0] == 1 ? juce::String ((const char*) bank[(size_t) i].data() + 3).trimEnd() : "-");

        return result.joinIntoString (",");
    }

    juce::String unitUserNames (SimUnitServer& unit, int count)
    {
        juce::String result;
        unit.withModel ([&] (SimUnitModel& m) { result = names (m.userSlots[0], count); });
        return result;
    }

    // The text is built inside the callback and copied out, so no reference to the model is kept.
    juce::String unitCabinetNames (SimUnitServer& unit, int count)
    {
        juce::StringArray result;
        unit.withModel ([&] (SimUnitModel& m)
        {
            for (int i = 0; i < count; ++i)
            {
                const auto& r = m.cabinetSlots[(size_t) i];
                result.add (r[0] == 1 ? juce::String ((const char*) r.data() + 3).trimEnd() : "-");
            }
        });
        return result.joinIntoString (",");
    }

    // The row after the last used slot is a section header, and it prints as "-" just as an empty
    // slot does in the unit's names.
    juce::String listNames (int count)
    {
        juce::StringArray result;

        for (int i = 0; i < count; ++i)
        {
            const auto& row = screen->mUnitList.mRows[i];
            result.add (row.kind == ListBoxItem::kindSectionHeader ? "-" : row.name.trimEnd());
        }

        return result.joinIntoString (",");
    }

    /** The single commands the unit received ([108], [109], [14], [8]), first three bytes each. */
    static std::vector<std::vector<int>> commands (const SimUnitServer& unit)
    {
        std::vector<std::vector<int>> result;

        // Other report types are left out, so a file write adds no entry here.
        for (auto& r : unit.receivedReports())
            if (r[1] == ReportCodec::Type::command)
                result.push_back ({ r[2], r[3], r[4], r[5] });

        return result;
    }

    // Each row is kind, target slot, source slot, status. In these tests kind 0 erases, 1 moves, 2
    // inserts a file and 3 writes into a row being replaced. Steps waiting behind the first show
    // status 1, except kind 3, which is queued with 2.
    static std::vector<std::vector<int>> queueOf (const TransferQueue& queue)
    {
        std::vector<std::vector<int>> result;

        for (auto& op : queue)
            result.push_back ({ op.kind, op.slot, op.sourceSlot, op.status });

        return result;
    }

    // The watchdog's clock in milliseconds; it stands still unless a test moves it.
    juce::int64 now = 1000;
    juce::StringArray shownMessages, notices;
    std::unique_ptr<KRImpulseManager> screen;
};
