#pragma once

// A simulated Vanta in-process, linked, with the memory manager open on it; the queue, the
// unit's commands and what it holds, read back for the tests of the memory manager.
#include "usb/LinkFixture.h"

#include "device/MainTraitement.h"
#include "screens/vanta/CabinetTransferChain.h"
#include "screens/vanta/VantaImpulseManager.h"
#include "app/ShellState.h"
#include "device/NameTables.h"
#include "ui/DialogRunner.h"
#include "ui/RenameDialogComponent.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>

using Model = SimUnitModel::Model;

namespace
{
    /** Stands for the catalogue writer, whose cabinets are too large to keep as fixtures:
        the unit's cabinet slot takes the name (inserted, as a landed image is) and reports
        the operation finished, as it does after a write. */
    struct CatalogueDevice : CabinetTransferDevice
    {
        bool sendCabinetFromCatalogue (const juce::File& file, int bank, int slot, const juce::String& name) override
        {
            // Recorded before the refusal check, so a refused send still shows in the calls.
            calls.add (file.getFileName() + " " + juce::String (bank) + " " + juce::String (slot) + " " + name);

            // A refusal leaves the slots as they were and sends no finished event.
            if (refuse)
                return false;

            // Inserting at slot 2 moves the old slot 2 to 3 and so on; dropping the last record
            // keeps the slot count unchanged. The bank is only logged.
            unit->withModel ([&] (SimUnitModel& m)
            {
                // Byte 0 set to 1 marks the slot as used and the name starts at byte 3, the layout
                // unitNames() reads back.
                std::array<uint8_t, SimUnitModel::cabinetRecordSize> record {};
                record[0] = 1;
                std::memcpy (record.data() + 3, name.toRawUTF8(), (size_t) name.getNumBytesAsUTF8());
                m.cabinetSlots.insert (m.cabinetSlots.begin() + slot, record);
                m.cabinetSlots.pop_back();
            });
            // Injected after the model has changed, so a list asked for in answer to the event
            // already holds the new cabinet.
            ReportCodec::Report r {};
            ReportCodec::encodeEvent (r, ReportCodec::Event::operationFinished);
            unit->inject (r);
            return true;
        }

        // Goes through the real controller to the simulated unit, and leaves no entry in calls.
        juce::Result writeUserImpulse (const juce::File& file, int bank, int slot, const juce::String& name) override
        {
            auto* controller = MainTraitement::getInstance();
            return controller->writeUserImpulse (6, file, bank, slot, name, false);
        }

        bool sendCabinetFile (const juce::File&, int, int) override { return false; }

        // Not owned; null until open() sets it, so no accepted catalogue send may come earlier.
        SimUnitServer* unit = nullptr;
        juce::StringArray calls;
        bool refuse = false;
    };

    // The four fields of a queue entry that tests compare, so that a whole queue can be checked
    // against a literal list.
    struct Op
    {
        int kind, slot, sourceSlot, status;
        bool operator== (const Op& o) const
        {
            return kind == o.kind && slot == o.slot && sourceSlot == o.sourceSlot && status == o.status;
        }
    };

    // Lets a failed comparison print the entry's values, in the order of the fields.
    std::ostream& operator<< (std::ostream& os, const Op& op)
    {
        return os << "{" << op.kind << "," << op.slot << "," << op.sourceSlot << "," << op.status << "}";
    }

    class VantaMemoryLive : public LinkFixture
    {
    protected:
        void TearDown() override
        {
            // The screen goes first, while the device and the link it may use still exist. The
            // global pointer is cleared next because it points at a member of this fixture.
            screen.reset();
            CabinetTransferDevice::set (nullptr);
            DialogRunner::clearScript();
            LinkFixture::TearDown();
        }

    public:
        /** A linked Vanta whose cabinet slots and bank 0 hold the given names. */
        void open (const juce::StringArray& cabinets, const juce::StringArray& bank0, std::function<void (MainTraitement&)> prepare = {})
        {
            auto& controller = buildController();
            controller.mWelcomeMemoryManagerShown = 1;
            controller.mUpdateAlert = 0;
            auto settings = settingsFor (Model::vanta, 2, 3, 20);
            settings.usedCabinets = 0;
            settings.usedUserSlots = 0;
            unit = &addUnit (settings);
            unit->setFramePeriodMicroseconds (0);
            unit->withModel ([&] (SimUnitModel& m)
            {
                // Names fill the slots from index 0 without gaps, so a list may not be longer than
                // the slots it fills.
                for (int i = 0; i < cabinets.size(); ++i)
                    setName (m.cabinetSlots[(size_t) i], cabinets[i]);

                for (int i = 0; i < bank0.size(); ++i)
                    setName (m.userSlots[0][(size_t) i], bank0[i]);
            });
            // A failed assertion returns from open() only, not from the calling test, and leaves
            // the screen null.
            ASSERT_TRUE (link (controller, *unit, 3));
            controller.mReconnectRequested = 0;
            auto* reader = findUsbReadThread();
            // Both list times must be non-zero before the screen is built, which shows that the
            // reader has handled both lists.
            ASSERT_TRUE (eventually ([&] { pass(); return reader->listTimes[1].load() != 0 && reader->listTimes[0].load() != 0; }, 4000));
            device.unit = unit;
            CabinetTransferDevice::set (&device);

            // Runs after linking but before the screen exists, so what it sets is already there
            // for the constructor.
            if (prepare)
                prepare (controller);

            screen = std::make_unique<VantaImpulseManager>();
            // With the timers stopped, the screen advances only when a test ticks it.
            screen->stopTimer (VantaImpulseManager::tickTimer);
            screen->stopTimer (VantaImpulseManager::remainingTimer);
            screen->showStopMessage = [this] (const juce::String& m) { shownMessages.add (m); };
            // The watchdog reads the fixture's clock, so slow real time can't expire a step; a
            // test moves now forward to do that.
            screen->mWatchdog = TransferSteps::StepWatchdog ([this] { return now; });
            // Lets the traffic of linking and opening settle before clearing it, so commands()
            // starts with what the test itself causes.
            settledLog (*unit, 0);
            unit->clearLog();
        }

        template <size_t N>
        static void setName (std::array<uint8_t, N>& record, const juce::String& name)
        {
            record.fill (0);
            record[0] = 1;
            // The limit is in bytes, not characters: a 60-byte name loses its last two.
            std::memcpy (record.data() + 3, name.toRawUTF8(), (size_t) juce::jmin (58, (int) name.getNumBytesAsUTF8()));
        }

        // Button 0 is not a user bank, hence the offset: bank 0 presses button 1.
        void showBank (int k) { screen->buttonClicked (&screen->mModeButtons[(size_t) k + 1]); }

        /** Ticks the screen and the writer until the queue has ended and the list is rebuilt. */
        bool runQueue (int timeoutMs = 8000)
        {
            // An empty queue isn't enough, as a step may still be running or the list still
            // disabled. Returns false if the three conditions don't meet in time.
            return eventually ([&]
            {
                screen->tick();
                pass();
                return screen->mQueue.isEmpty() && screen->mStepIndex == 0 && screen->mDeviceList.isEnabled();
            }, timeoutMs);
        }

        std::vector<Op> queue() const
        {
            std::vector<Op> ops;

            for (auto& op : screen->mQueue)
                ops.push_back ({ op.kind, op.slot, op.sourceSlot, op.status });

            return ops;
        }

        // A negative bank reads the cabinet slots, others a user bank. Unused slots are skipped,
        // so A, unused, B reads as "A,B" and a gap can't be seen here.
        juce::String unitNames (int bank)
        {
            juce::StringArray names;
            unit->withModel ([&] (SimUnitModel& m)
            {
                auto add = [&] (const uint8_t* r)
                {
                    if (r[0] == 1)
                        names.add (juce::String (juce::CharPointer_UTF8 ((const char*) r + 3)).substring (0, 58));
                };

                if (bank < 0)
                    for (auto& r : m.cabinetSlots) add (r.data());
                else
                    for (auto& r : m.userSlots[(size_t) bank]) add (r.data());
            });
            return names.joinIntoString (",");
        }

        // What the screen shows, in row order without section headers, to set against unitNames().
        juce::String listNames() const
        {
            juce::StringArray names;

            for (auto& row : screen->mDeviceList.mRows)
                if (row.kind != ListBoxItem::kindSectionHeader)
                    names.add (row.name);

            return names.joinIntoString (",");
        }

        /** User files dropped from the tree onto the bank's list. */
        void dropFiles (const juce::Array<juce::File>& files, int dropRow, bool insert)
        {
            screen->mSelectedUserFiles.clear();

            for (auto& f : files)
            {
                ListBoxItem row;
                row.name = f.getFileName();
                row.kind = ListBoxItem::kindNameOnly;
                row.file = f;
                screen->mSelectedUserFiles.add (row);
            }

            dropFrom (dropRow, insert);
        }

        /** Computer cabinets dropped from the computer list onto the cabinet memory. */
        void dropCabinets (const juce::StringArray& names, int dropRow, bool insert)
        {
            auto& local = screen->mLocalList;
            local.mRows.clear();

            for (auto& n : names)
            {
                ListBoxItem row;
                row.name = n;
                row.file = dataDir.getFolder().getChildFile (n + ".rmp");
                row.file.replaceWithText ("cabinet");
                local.mRows.add (row);
            }

            // The list box must learn its new row count before the selection, which it limits to
            // the rows it knows.
            local.updateContent();
            local.selectRangeOfRows (0, names.size() - 1);
            dropFrom (dropRow, insert);
        }

        // Leaves the list as a drop from another component would; no handler is called here.
        void dropFrom (int dropRow, bool insert)
        {
            auto& list = screen->mDeviceList;
            list.mDragFromSelf = false;
            list.mMovedWithinList = false;
            // A section header has no slot to overwrite, so a drop on one inserts even when insert
            // is false.
            list.mInsertMode = insert || list.getRowKind (dropRow) == ListBoxItem::kindSectionHeader;
            list.mDropRow = dropRow;
            list.mDropped = true;
        }

        // Writes a mono 24-bit, 48 kHz file that is silent but for samples 0 and 10.
        juce::File impulseFile (const juce::String& name)
        {
            auto file = dataDir.getFolder().getChildFile ("impulses").getChildFile (name);
            file.getParentDirectory().createDirectory();
            juce::AudioBuffer<float> buffer (1, 2048);
            buffer.clear();
            buffer.setSample (0, 0, 0.9f);
            buffer.setSample (0, 10, -0.3f);
            juce::WavAudioFormat wav;
            // A JUCE file output stream appends to an existing file, so an earlier one has to go
            // first.
            file.deleteFile();
            // The writer takes over the stream, and completes the file when it is destroyed on
            // return.
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
            return file;
        }

        /** The commands the unit received, as their first bytes, transfers counted as one each. */
        juce::StringArray commands()
        {
            pass();
            juce::StringArray seen;

            for (const auto& r : settledLog (*unit, 0))
            {
                const auto type = ReportCodec::messageType (r);

                if (type == ReportCodec::Type::command)
                {
                    // Byte 2 is the command and some commands add arguments: 108 with 0 and 3
                    // gives "[108, 0, 3]", 8 with 1 gives "[8, 1]", and 109 shows three. Others
                    // show the command byte alone.
                    juce::String c = "[" + juce::String (r[2]);

                    if (r[2] == 108 || r[2] == 8)
                        c << ", " << (int) r[3] << (r[2] == 108 ? ", " + juce::String (r[4]) : juce::String());
                    else if (r[2] == 109)
                        c << ", " << (int) r[3] << ", " << (int) r[4] << ", " << (int) r[5];

                    c << "]";

                    // A list asked again while its answer is slow (a loaded or sanitizer
                    // build) is the same ask: the unit answers it the same way.
                    if (r[2] == 8 && ! seen.isEmpty() && seen[seen.size() - 1] == c)
                        continue;

                    seen.add (c);
                }
                else if (type == ReportCodec::Type::transferEnd)
                {
                    // Counted at its end, so a transfer cut short adds nothing.
                    seen.add ("transfer");
                }
            }

            return seen;
        }

        // The watchdog's clock in place of real time; it stands still unless a test changes it.
        juce::int64 now = 1000;
        juce::StringArray shownMessages;
        SimUnitServer* unit = nullptr;
        CatalogueDevice device;
        std::unique_ptr<VantaImpulseManager> screen;
    };

    // Passed to open() as cabinets, each name carries its slot number, so a move or insertion can
    // be read from the order.
    const juce::StringArray eightNames { "C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7" };
}
