/*
 * Exercises the thread that merges cabinets from a unit, the computer and the store with user
 * impulses, then filters them. The fixture prepares the sources, handOver passes them in, and
 * runPass starts a pass and waits for its listener call; mode 0 rebuilds the merged list and mode
 * 1 filters the one already there. Tests of overlapping requests hold the worker inside a listener
 * call or a log line, so the second request surely meets a running pass. The cabinet folder and
 * the current logger are process-wide, so both are put back afterwards.
 */
#include <gtest/gtest.h>

#include "device/MainTraitement.h"
#include "files/CabinetTestSupport.h"
#include "files/FilterThread.h"
#include "resources/EmbeddedResources.h"
#include "support/TestDataDir.h"

#include <atomic>
#include <functional>
#include <thread>

#include <sys/stat.h>

using namespace CabinetTestFiles;

namespace
{
    /** Counts the ends of passes; a test can hold the pass in its listener call. */
    struct PassListener : public FilterThread::Listener
    {
        // Runs on the builder's thread, hence the atomics. The event is signalled before the hold,
        // so a test can wake up and act while the pass is still inside this call.
        void filterThreadFinished (FilterThread* thread) override
        {
            ++calls;
            ended.signal();

            // Also ends when the thread is asked to stop. Otherwise a held pass would sit out the
            // whole stop timeout.
            while (holding.load() && ! thread->threadShouldExit())
                juce::Thread::sleep (1);
        }

        std::atomic<int> calls { 0 };
        std::atomic<bool> holding { false };
        juce::WaitableEvent ended;
    };

    // Stops the thread before deregistering, because the listener is a local that the pass may
    // still be using. True needs both a listener call within ten seconds and the state finished
    // afterwards.
    bool runPass (FilterThread& thread, int mode)
    {
        PassListener listener;
        thread.addListener (&listener);
        thread.startFiltering (mode);
        const auto ended = listener.ended.wait (10000);
        thread.stopThread (5000);
        thread.removeListener (&listener);
        return ended && thread.getState() == FilterThread::finished;
    }

    // Builds one entry of the unit's table. The name is cut to 58 bytes including its terminator,
    // and the remaining bytes keep the record's defaults.
    CabinetSlotRecord slot (uint8_t status, const char* name, uint8_t sizeCode, uint8_t kind)
    {
        CabinetSlotRecord record;
        record.bytes[0] = status;
        juce::String (name).copyToUTF8 (reinterpret_cast<char*> (record.bytes.data() + CabinetSlotRecord::nameOffset), 58);
        record.bytes[CabinetSlotRecord::sizeCodeOffset] = sizeCode;
        record.bytes[CabinetSlotRecord::kindOffset] = kind;
        return record;
    }

    CabinetRecord cabinet (const char* name, int size, int instrument, const char* storeCategory = "", int storeValue = 0)
    {
        CabinetRecord record;
        record.name = name;
        record.size = size;
        record.instrument = instrument;
        record.storeCategory = storeCategory;
        record.storeValue = storeValue;
        return record;
    }

    juce::StringArray namesOf (const juce::Array<CabinetInfo>& list)
    {
        juce::StringArray names;

        for (const auto& entry : list)
            names.add (entry.name);

        return names;
    }

    /** A unit, this computer and the store with overlapping cabinets, two user banks and a
        nested impulse folder. */
    class FilterThreadTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            previousCabinetFolder = gCabinetFolder;
            gCabinetFolder = dir.getFolder().getChildFile ("Cabinets");
            gCabinetFolder.createDirectory();
            // Zeta's thumbnail is named after the cabinet plus the letter C, with no extension.
            // Zeta exists on the unit alone, so no other source can supply its picture.
            gCabinetFolder.getChildFile ("ZetaC").replaceWithData (fakePng (3).getData(), 64);

            // Just the slots with status 1 count as cabinets; 0 and 255 are skipped. Unit indices
            // number the used ones, so Gamma is 0, Delta 1, Zeta 2 and Bassy 3, although Zeta sits
            // in slot 4. Size code 30 has no category text, and "../../Escape" must be listed as a
            // plain name.
            unitSlots = { slot (1, "Gamma", 6, 0), slot (0, "Empty", 6, 0), slot (1, "Delta", 6, 0),
                          slot (255, "Ghost", 6, 0), slot (1, "Zeta", 30, 0), slot (1, "Bassy", 5, 1),
                          slot (1, "../../Escape", 6, 0) };

            // Byte 0 marks the impulse as used and the name starts at byte 3. Imp A lies at place
            // 2 of its bank, and that place, not a count of used entries, is the unitIndex
            // expected later.
            banks[0][2].bytes[0] = 1;
            juce::String ("Imp A").copyToUTF8 (reinterpret_cast<char*> (banks[0][2].bytes.data() + 3), 58);
            banks[1][0].bytes[0] = 1;
            juce::String ("Imp B").copyToUTF8 (reinterpret_cast<char*> (banks[1][0].bytes.data() + 3), 58);

            impulses = dir.getFolder().getChildFile ("Impulses");
            // The mix tests which files count as impulses: x.txt and the hidden file must be left
            // out, while endings in other letter cases, noext_kur without a dot and files two
            // folders down must be found.
            for (auto* path : { "a.wav", "noext_kur", "Sub/b.KUR", "Sub/c.aiff", "x.txt", ".hidden.wav", "Sub/Deeper/d.Aif" })
            {
                impulses.getChildFile (path).getParentDirectory().createDirectory();
                impulses.getChildFile (path).replaceWithText ("x");
            }
        }

        void TearDown() override { gCabinetFolder = previousCabinetFolder; }

        // Gamma and Delta are also on the unit, while Eps and Odd are on the computer alone and
        // get files. Odd's size 40, like Zeta's 30, leads to the category " -- ".
        juce::Array<CabinetRecord> computerRecords() const
        {
            juce::Array<CabinetRecord> records { cabinet ("Gamma", 6, 0), cabinet ("Delta", 6, 0), cabinet ("Eps", 6, 0), cabinet ("Odd", 40, 0) };
            records.getReference (2).file = dir.getFolder().getChildFile ("Eps.rmp");
            records.getReference (2).pictureC = fakePng (9);
            records.getReference (3).file = dir.getFolder().getChildFile ("Odd.rmp");
            return records;
        }

        // Gamma overlaps the other two sources. Beta and BassStore have size 0, so their category
        // has to come from the store's text. The three blanks in "Big   Room" are needed by the
        // search test, which looks for exactly them.
        juce::Array<CabinetRecord> storeRecords() const
        {
            juce::Array<CabinetRecord> records { cabinet ("Gamma", 6, 0, "4x12", 13), cabinet ("Beta", 0, 0, "Boutique", 12),
                                                 cabinet ("Alpha", 6, 0, "4x12", 11), cabinet ("BassStore", 0, 1, "2x12", 14) };
            records.getReference (2).description = "Green back";
            records.getReference (2).microphones = { "SM57" };
            records.getReference (1).recordingStudio = "Big   Room";
            return records;
        }

        // A failed ASSERT returns from this helper alone and the test body goes on, so later
        // failures in the same test may be mere consequences.
        void handOver (FilterThread& thread, bool storeFirst)
        {
            if (storeFirst)
            {
                ASSERT_TRUE (thread.setStoreCabinets (storeRecords()));
            }

            ASSERT_TRUE (thread.setDeviceCabinets (unitSlots.data(), (int) unitSlots.size()));
            ASSERT_TRUE (thread.setComputerCabinets (computerRecords()));

            if (! storeFirst)
            {
                ASSERT_TRUE (thread.setStoreCabinets (storeRecords()));
            }

            for (int bank = 0; bank < FilterThread::numBanks; ++bank)
                ASSERT_TRUE (thread.setDeviceUserImpulses (banks, bank));

            thread.setUserImpulseFolder (impulses);
        }

        TestDataDir dir;
        juce::File previousCabinetFolder, impulses;
        std::vector<CabinetSlotRecord> unitSlots;
        // The braces zero the table, so each place that SetUp doesn't fill has status 0 and counts
        // as unused.
        FilterThread::UserImpulseTable banks {};
    };
}

TEST_F (FilterThreadTest, MergesUnitComputerAndStoreInEitherHandOverOrder)
{
    for (auto storeFirst : { true, false })
    {
        SCOPED_TRACE (storeFirst ? "store first" : "unit first");
        FilterThread thread;
        handOver (thread, storeFirst);
        EXPECT_TRUE (thread.hasAllUserImpulseBanks());
        ASSERT_TRUE (runPass (thread, 0));

        const auto merged = thread.getMergedList();
        const auto categories = thread.getCategoryList();
        EXPECT_TRUE (categories.contains ("Boutique"));
        EXPECT_EQ (categories[0], " -- ");

        // Cabinets with category " -- " lead, followed by 4x12, Boutique and 2x12, then the unit's
        // impulses and the impulse files. Within 4x12, Alpha and Gamma, which have a store value,
        // come before Delta and Eps, which have none.
        EXPECT_EQ (namesOf (merged).joinIntoString ("|"),
                   "Odd|Zeta|Alpha|Gamma|Delta|Eps|../../Escape|Beta|BassStore|Bassy|Imp A|Imp B|a.wav|noext_kur|b.KUR|c.aiff|d.Aif");

        struct Expected { const char* name; int source; int unitIndex; int computerIndex; int storeValue; const char* category; };
        // Source 0 is the unit, 1 the computer and 2 the store; -1 means the cabinet is absent
        // there. Gamma is in all three: it appears once, with the unit as its source, but keeps
        // computer index 0 and store value 13. Delta has no store record, yet shares the 4x12 text
        // through its size code 6.
        const Expected expected[] = {
            { "Zeta",      0,  2, -1, -1, " -- " },
            { "Odd",       1, -1,  3, -1, " -- " },
            { "Alpha",     2, -1, -1, 11, "4x12" },
            { "Gamma",     0,  0,  0, 13, "4x12" },
            { "Delta",     0,  1,  1, -1, "4x12" },
            { "Eps",       1, -1,  2, -1, "4x12" },
            { "Beta",      2, -1, -1, 12, "Boutique" },
            { "BassStore", 2, -1, -1, 14, "2x12" },
            { "Bassy",     0,  3, -1, -1, "2x12" },
        };

        for (const auto& e : expected)
        {
            SCOPED_TRACE (e.name);
            const auto index = namesOf (merged).indexOf (e.name);
            ASSERT_GE (index, 0);
            const auto& entry = merged.getReference (index);
            EXPECT_EQ (entry.source, e.source);
            EXPECT_EQ (entry.unitIndex, e.unitIndex);
            EXPECT_EQ (entry.computerIndex, e.computerIndex);
            EXPECT_EQ (entry.storeValue, e.storeValue);
            EXPECT_EQ (categories[entry.sizeCode], juce::String (e.category));
            // The position is the entry's own index in the merged list. Toggling a favourite finds
            // its entry by it, so it has to be right after the sort.
            EXPECT_EQ (entry.position, index);
            EXPECT_EQ (entry.flag, 1);
        }

        // Only on the unit: the login text and the thumbnail file beside the packages.
        const auto& zeta = merged.getReference (1);
        EXPECT_EQ (zeta.text, "You must be logged to a Veldmark Account to get Veldmark cabinet descriptions.");
        EXPECT_EQ (zeta.picture, fakePng (3));
        // Index 5 is Eps, whose thumbnail comes from its computer record.
        EXPECT_EQ (merged.getReference (5).picture, fakePng (9));

        const auto& impA = merged.getReference (10);
        EXPECT_EQ (impA.type, 2);
        EXPECT_EQ (impA.bank, 0);
        EXPECT_EQ (impA.unitIndex, 2);
        EXPECT_EQ (impA.flag, 0);

        const auto& deep = merged.getReference (16);
        EXPECT_EQ (deep.source, 1);
        // For an impulse file this is its place among the files found: a.wav is 0, noext_kur 1,
        // b.KUR 2, c.aiff 3 and d.Aif 4.
        EXPECT_EQ (deep.unitIndex, 4);
        EXPECT_EQ (deep.file, impulses.getChildFile ("Sub/Deeper/d.Aif"));
    }
}

TEST_F (FilterThreadTest, SearchWordsAndSwitches)
{
    FilterThread thread;
    handOver (thread, true);
    // One rebuild is enough. The cases below run filter passes over the same merged list.
    ASSERT_TRUE (runPass (thread, 0));

    struct Case
    {
        const char* search;
        std::function<void (FilterThread&)> switches;
        const char* expected;
    };

    const char* everything = "Odd|Zeta|Alpha|Gamma|Delta|Eps|../../Escape|Beta|BassStore|Bassy|Imp A|Imp B|a.wav|noext_kur|b.KUR|c.aiff|d.Aif";

    // Case is ignored and the words may match in different fields: "4x12 GREEN" finds Alpha
    // through its category and its description. "gam  ma" matches Gamma because both parts occur
    // in it, whereas a text of blanks is searched as it is and hits Beta's studio. "computer"
    // finds the impulse files but not the cabinets Odd and Eps. With sources 0 and 2 off source 1
    // remains, and with instruments 0 and 2 off instrument 1 does.
    const Case cases[] = {
        { "", nullptr, everything },
        { "4x12 GREEN", nullptr, "Alpha" },
        { "   ", nullptr, "Beta" },
        { "gam  ma", nullptr, "Gamma" },
        { "bass", nullptr, "BassStore|Bassy" },
        { "sm57", nullptr, "Alpha" },
        { "boutique", nullptr, "Beta" },
        { "computer", nullptr, "a.wav|noext_kur|b.KUR|c.aiff|d.Aif" },
        { "bank 1", nullptr, "" },
        { "", [] (FilterThread& t) { t.setSourceFilter (0, false); t.setSourceFilter (2, false); }, "Odd|Eps|a.wav|noext_kur|b.KUR|c.aiff|d.Aif" },
        { "", [] (FilterThread& t) { t.setInstrumentFilter (0, false); t.setInstrumentFilter (2, false); }, "BassStore|Bassy" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.search);

        // The switches stay set in the builder from one pass to the next, so each case starts with
        // everything on and turns off what it needs.
        for (int i = 0; i < 3; ++i)
        {
            thread.setSourceFilter (i, true);
            thread.setInstrumentFilter (i, true);
        }

        if (c.switches)
            c.switches (thread);

        thread.setSearchText (c.search);
        ASSERT_TRUE (runPass (thread, 1));
        EXPECT_EQ (namesOf (thread.getFilteredList()).joinIntoString ("|"), juce::String (c.expected));
        EXPECT_EQ (thread.getFilterText(), juce::String (c.search));
    }
}

TEST_F (FilterThreadTest, FavouritesAreMarkedFilteredAndToggled)
{
    FilterThread thread;
    handOver (thread, true);

    juce::Array<CabinetInfo> favourites;
    auto favourite = [&] (const char* name, int type, int bank, juce::File file)
    {
        CabinetInfo info;
        info.name = name;
        info.type = type;
        info.bank = bank;
        info.file = file;
        favourites.add (info);
    };

    favourite ("Alpha", 0, -1, {});
    favourite ("Imp A", 2, 1, {});               // another bank: not this one
    favourite ("Imp B", 2, 1, {});
    favourite ("a.wav", 2, -1, impulses.getChildFile ("a.wav"));
    // The favourites are bare descriptions that the rebuild matches against the merged list. An
    // impulse on the unit must agree in its bank too: Imp A is asked for in bank 1 but lies in
    // bank 0, so it drops out.
    thread.setFavouritesSource (favourites);
    thread.setSearchText ("a");
    thread.setSourceFilter (0, false);
    ASSERT_TRUE (runPass (thread, 0));

    EXPECT_EQ (namesOf (thread.getMergedFavourites()).joinIntoString ("|"), "Alpha|Imp B|a.wav");
    // Search text and switches narrow the filtered list but not the merged one, which is why Imp B
    // is missing here and present above.
    EXPECT_EQ (namesOf (thread.getFilteredFavourites()).joinIntoString ("|"), "Alpha|a.wav");
    EXPECT_EQ (namesOf (thread.getFavouritesList()).joinIntoString ("|"), "Alpha|a.wav");

    // Files of filtered entries on the computer that are not favourites.
    juce::StringArray files;
    for (const auto& file : thread.getComputerFiles())
        files.add (file.getFileName());
    // a.wav is a filtered entry on the computer as well, but it is left out as a favourite.
    EXPECT_EQ (files.joinIntoString ("|"), "Odd.rmp|Eps.rmp|c.aiff|d.Aif");

    const auto merged = thread.getMergedList();
    const auto alpha = merged.getReference (namesOf (merged).indexOf ("Alpha"));
    EXPECT_EQ (alpha.flag2, 1);

    // Off and on again: the merged entry follows.
    EXPECT_TRUE (thread.toggleFavourite (alpha));
    EXPECT_EQ (thread.getMergedList().getReference (alpha.position).flag2, 0);
    EXPECT_FALSE (thread.toggleFavourite (alpha));
    EXPECT_EQ (thread.getMergedList().getReference (alpha.position).flag2, 1);

    // A unit impulse has no file: the first favourite without a file goes, whatever its bank.
    auto impB = merged.getReference (namesOf (merged).indexOf ("Imp B"));
    impB.bank = 3;
    EXPECT_TRUE (thread.toggleFavourite (impB));
    // Alpha has no file either, but toggling it twice moved it to the end. That leaves Imp B as
    // the first favourite without a file, so Imp B is the one removed.
    EXPECT_EQ (namesOf (thread.getMergedFavourites()).joinIntoString ("|"), "a.wav|Alpha");

    // A rebuild keeps what was toggled.
    ASSERT_TRUE (runPass (thread, 0));
    // Rebuilding also puts the favourites back in the order of the merged list, so Alpha comes
    // first again.
    EXPECT_EQ (namesOf (thread.getMergedFavourites()).joinIntoString ("|"), "Alpha|a.wav");

    LogCapture log;
    CabinetInfo outside = alpha;
    // The merged list has 17 entries, so 1000 is far past its end. The call must log the position
    // and carry on.
    outside.position = 1000;
    thread.toggleFavourite (outside);
    EXPECT_TRUE (log.containsLine ("FilterThread Err 05 Arg = 1000"));
}

namespace
{
    /** Holds the pass that writes a log line about a file that is not a regular file, at that
        line, until let go (or ten seconds at most). */
    struct HeldAtSkippedFile : public juce::Logger
    {
        HeldAtSkippedFile() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }

        ~HeldAtSkippedFile() override
        {
            // Releases the pass before the logger goes away. When a failed ASSERT leaves the scope
            // early, the worker would otherwise stay in the wait for up to ten seconds.
            letGo();
            juce::Logger::setCurrentLogger (previous);
        }

        void logMessage (const juce::String& line) override
        {
            // Other lines return at once and are dropped, not passed to the previous logger.
            if (! line.contains (": not a regular file"))
                return;

            // Signalled before the wait, so the test learns that the pass has stopped here and can
            // send its request while nothing moves.
            reached.signal();
            go.wait (10000);
        }

        void letGo() { go.signal(); }

        juce::WaitableEvent reached;
        // A manual-reset event: once let go it stays open, so later lines of the same kind no
        // longer stop the pass.
        juce::WaitableEvent go { true };
        juce::Logger* previous;
    };

    // Polls about once a millisecond for roughly ten seconds, then tests once more, so the result
    // reflects the state at the return.
    bool waitFor (std::function<bool()> condition)
    {
        for (int i = 0; i < 10000 && ! condition(); ++i)
            juce::Thread::sleep (1);

        return condition();
    }

    bool makePipe (const juce::File& file)
    {
        // mkfifo fails when the path exists, so the thumbnail that SetUp wrote has to go first.
        file.deleteFile();
        return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
    }
}

TEST_F (FilterThreadTest, StartingDuringAPass)
{
    // The unit-only cabinet's thumbnail is a pipe: the rebuild takes the built-in picture in its
    // place and says so in the log, where it is held.
    ASSERT_TRUE (makePipe (gCabinetFolder.getChildFile ("ZetaC")));

    FilterThread thread;
    handOver (thread, true);
    PassListener told;
    thread.addListener (&told);

    {
        HeldAtSkippedFile held;
        thread.startFiltering (0);
        ASSERT_TRUE (held.reached.wait (10000));

        // A filter request while the rebuild works lets it run.
        thread.startFiltering (1);
        // The rebuild keeps its mode and isn't asked to stop, since it will filter its result
        // anyway.
        EXPECT_EQ (thread.getMode(), 0);
        EXPECT_FALSE (thread.threadShouldExit());
        held.letGo();
        ASSERT_TRUE (told.ended.wait (10000));
    }

    EXPECT_EQ (thread.getMergedList()[1].name, "Zeta");
    EXPECT_EQ (thread.getMergedList()[1].picture, getEmbeddedResourceBytes ("cabimgdefault_t_png"));
    ASSERT_TRUE (waitFor ([&] { return ! thread.isThreadRunning(); }));
    // One call shows that the filter request caused no second pass. The count is read after the
    // thread has ended, when it can't change any more.
    EXPECT_EQ (told.calls.load(), 1);

    // A rebuild request during a pass stops it untold and starts again. The request comes
    // once the pass is held: before that it could end so quickly that its stop is never seen.
    // A pipe is logged once, so the held pass meets another one.
    ASSERT_TRUE (makePipe (gCabinetFolder.getChildFile ("ThetaC")));
    // Theta is on the unit alone, so the rebuild needs the thumbnail file ThetaC and runs into the
    // new pipe.
    unitSlots.push_back (slot (1, "Theta", 6, 0));
    ASSERT_TRUE (thread.setDeviceCabinets (unitSlots.data(), (int) unitSlots.size()));

    {
        HeldAtSkippedFile held;
        thread.startFiltering (0);
        ASSERT_TRUE (held.reached.wait (10000));
        // The restart may wait for the running pass to stop, and that pass is held until this test
        // lets it go. Calling it from the test's own thread could block both, so it gets a thread
        // of its own.
        std::jthread restart ([&] { thread.startFiltering (0); });
        ASSERT_TRUE (waitFor ([&] { return thread.threadShouldExit(); }));
        held.letGo();
        restart.join();
        ASSERT_TRUE (told.ended.wait (10000));
    }

    ASSERT_TRUE (waitFor ([&] { return ! thread.isThreadRunning(); }));
    // One call is from the first part and one from the restarted pass. A third would mean that the
    // stopped pass had told its listeners too.
    EXPECT_EQ (told.calls.load(), 2);
    thread.removeListener (&told);
}

TEST_F (FilterThreadTest, AMergedListHandedOverDuringAPassIsTheOneFiltered)
{
    // A screen's builder has no list of its own yet, so its first pass rebuilds from its
    // sources; the catalogue's list is handed over while that pass works (held at the pipe).
    ASSERT_TRUE (makePipe (gCabinetFolder.getChildFile ("ZetaC")));
    FilterThread thread;
    handOver (thread, true);
    PassListener told;
    thread.addListener (&told);

    // No source contains these names, so the checks can tell the list handed over from a rebuilt
    // one.
    juce::Array<CabinetInfo> catalogue;

    for (auto* name : { "Handed A", "Handed B" })
    {
        CabinetInfo info;
        info.name = name;
        info.type = 0;
        info.source = CabinetInfo::sourceUnit;
        catalogue.add (info);
    }

    {
        HeldAtSkippedFile held;
        thread.startFiltering (1);
        ASSERT_TRUE (held.reached.wait (10000));
        // Arrives while the worker is held in the middle of its rebuild. When that pass finishes,
        // it must not put its own result over this list.
        thread.setMergedInput (catalogue);
        held.letGo();
        ASSERT_TRUE (told.ended.wait (10000));
    }

    // The pass that began before the hand-over left the list handed over in place, and the
    // filter pass that follows it filters that list.
    EXPECT_EQ (namesOf (thread.getMergedList()).joinIntoString ("|"), "Handed A|Handed B");
    ASSERT_TRUE (waitFor ([&] { return ! thread.isThreadRunning(); }));
    thread.startFiltering (1);
    ASSERT_TRUE (told.ended.wait (10000));
    EXPECT_EQ (namesOf (thread.getMergedList()).joinIntoString ("|"), "Handed A|Handed B");
    EXPECT_EQ (namesOf (thread.getFilteredList()).joinIntoString ("|"), "Handed A|Handed B");
    thread.stopThread (5000);
    thread.removeListener (&told);
}

TEST_F (FilterThreadTest, FilterRequestAfterARebuildEndedRunsAPass)
{
    FilterThread thread;
    handOver (thread, true);

    // A listener asking from the pass's own thread, as a screen does when told.
    struct Asking : public FilterThread::Listener
    {
        void filterThreadFinished (FilterThread* t) override
        {
            // The first call asks for a filter pass while its own pass is still telling listeners.
            // The request must not get lost: the event is signalled by the second call, so the
            // wait below runs out if no further pass comes.
            if (++calls == 1)
            {
                t->setSearchText ("alpha");
                t->startFiltering (1);
            }
            else
            {
                ended.signal();
            }
        }

        std::atomic<int> calls { 0 };
        juce::WaitableEvent ended;
    } asking;

    thread.addListener (&asking);
    thread.startFiltering (0);
    ASSERT_TRUE (asking.ended.wait (10000));
    EXPECT_EQ (thread.getMode(), 1);
    EXPECT_EQ (namesOf (thread.getFilteredList()).joinIntoString ("|"), "Alpha");
    thread.stopThread (5000);
    thread.removeListener (&asking);

    // From another thread, right after a rebuild has told its listeners.
    PassListener told;
    thread.addListener (&told);
    // Clears "alpha", which the first half left in the builder.
    thread.setSearchText ({});
    thread.startFiltering (0);
    ASSERT_TRUE (told.ended.wait (10000));
    thread.setSearchText ("beta");
    // Sent without waiting for the thread to end, so it can fall between the listener call and the
    // end of the rebuild. It must still lead to a pass that uses the new text.
    thread.startFiltering (1);
    ASSERT_TRUE (told.ended.wait (10000));
    EXPECT_EQ (namesOf (thread.getFilteredList()).joinIntoString ("|"), "Beta");
    thread.stopThread (5000);
    thread.removeListener (&told);
}

TEST_F (FilterThreadTest, StoppedPassTellsNoFurtherListener)
{
    FilterThread thread;
    handOver (thread, true);
    PassListener later, first;
    first.holding = true;
    thread.addListener (&later);
    thread.addListener (&first); // the last registered is told first

    thread.startFiltering (0);
    ASSERT_TRUE (first.ended.wait (10000));
    // The stop request ends the hold in the first listener, and the pass must then skip the one
    // still waiting its turn. Computer and store lists are dropped by the reset while the unit's
    // list stays.
    thread.stopAndReset (false);

    EXPECT_EQ (later.calls.load(), 0);
    EXPECT_EQ (thread.getState(), FilterThread::idle);
    EXPECT_FALSE (thread.hasComputerCabinets());
    EXPECT_FALSE (thread.hasStoreCabinets());
    EXPECT_TRUE (thread.hasDeviceCabinets());
    // The store's size texts leave with the store list.
    EXPECT_FALSE (thread.getCategoryList().contains ("Boutique"));

    thread.removeListener (&first);
    thread.removeListener (&later);
}

TEST_F (FilterThreadTest, HandOversDoNotWaitForAPass)
{
    FilterThread thread;
    handOver (thread, true);
    PassListener held;
    held.holding = true;
    thread.addListener (&held);
    thread.startFiltering (0);
    ASSERT_TRUE (held.ended.wait (10000));

    // The pass is still inside its listener call at this point, so a lock kept during that call
    // would show up as waiting time. Subtracting unsigned counters gives the right span even when
    // the counter wraps.
    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (thread.setComputerCabinets (computerRecords()));
    EXPECT_TRUE (thread.setDeviceCabinets (unitSlots.data(), 2));
    thread.setSearchText ("x");
    // Well under the two seconds a locked list would be waited for.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1500u);

    // Let go first so the pass can finish by itself, then stopped before the local listener is
    // removed.
    held.holding = false;
    thread.stopThread (5000);
    thread.removeListener (&held);
}

TEST (FilterThreadSortTest, SortsByNameIgnoringCaseWithinTheRange)
{
    juce::Array<CabinetInfo> list;

    for (auto* name : { "zulu", "Bravo", "alpha", "Charlie", "echo" })
    {
        CabinetInfo info;
        info.name = name;
        list.add (info);
    }

    // Both ends of the range are included: indices 1 to 3 are sorted while zulu at 0 and echo at 4
    // stay put. A whole list therefore needs size() - 1 as its end.
    sortCabinetInfos (list, 1, 3);
    EXPECT_EQ (namesOf (list).joinIntoString ("|"), "zulu|alpha|Bravo|Charlie|echo");
    sortCabinetInfos (list, 0, list.size() - 1);
    EXPECT_EQ (namesOf (list).joinIntoString ("|"), "alpha|Bravo|Charlie|echo|zulu");
}
