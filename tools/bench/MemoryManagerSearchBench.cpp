// Types a 10-letter search into the Vanta memory manager over a catalogue of 1,000 computer
// cabinets and prints, per keystroke, the time until the computer list shows the filtered
// rows, beside a bare case-insensitive scan of the same names (target: every keystroke under 16 ms).
//     corvane-memory-search-bench [rounds]
//
// The catalogue goes the program's own way: 1,000 cabinet records (each with the list
// picture a catalogue entry carries) are handed to the catalogue list builder, whose pass
// feeds the screen's own builder. A keystroke is a key press on the search field. Per
// keystroke the bench notes when the screen's filter pass ended, when the list's rows are
// the filtered ones with a repaint issued ("shown"), and when that repaint has been painted
// into the window ("painted"; the wait for the display's next frame is left out).

#include "device/CabinetRecord.h"
#include "device/MainTraitement.h"
#include "files/FilterThread.h"
#include "screens/vanta/VantaImpulseManager.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/UiResources.h"

#include <atomic>
#include <fstream>
#include <iostream>
#include <set>
#include <time.h>
#include <utility>

namespace juce
{
    // The event loop's own dispatch: waits for the next event and handles it.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    constexpr int catalogueSize = 1000;

    juce::Array<CabinetRecord> makeCatalogue()
    {
        const char* const makers[] = { "Vintage", "Modern", "British", "Boutique", "Classic", "Studio", "Green", "Black" };
        juce::Array<CabinetRecord> records;
        juce::Random random (20);

        for (int i = 0; i < catalogueSize; ++i)
        {
            CabinetRecord record;
            const int size = random.nextInt (8);
            record.name = juce::String (makers[random.nextInt (8)]) + " " + juce::String (1 + size % 4) + "x"
                        + juce::String (size < 4 ? 12 : 10) + " " + juce::String (i).paddedLeft ('0', 4);
            record.size = size;
            record.instrument = random.nextInt (2);
            record.description = "A cabinet recorded for the bench, number " + juce::String (i);
            record.recordingStudio = "Bench Studio";
            record.microphones.add ("Dynamic 57");
            // No list picture of its own: the catalogue gives it the default picture, as it
            // does for a package without one.
            records.add (std::move (record));
        }

        return records;
    }

    double now() { return juce::Time::getMillisecondCounterHiRes(); }

    /** CPU time of the whole process (all threads), in ms: the work, apart from the waits
        for a processor that a busy machine adds to the wall-clock figures. */
    double processCpu()
    {
        timespec t {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
    }

    juce::String loadAverage()
    {
        std::string line;
        std::getline (std::ifstream ("/proc/loadavg"), line);
        return juce::StringArray::fromTokens (juce::String (line), " ", {}).joinIntoString (" ", 0, 3);
    }

    /** Notes when a pass of the screen's list builder ended (told on the builder's thread). */
    struct PassClock : FilterThread::Listener
    {
        void filterThreadFinished (FilterThread*) override { ended = now(); }
        std::atomic<double> ended { 0.0 };
    };

    struct Expected
    {
        std::set<juce::String> names;
        int count = 0;
    };

    bool listShows (const VantaImpulseManager& screen, const Expected& expected)
    {
        const auto& rows = screen.mLocalList.mRows;

        if (rows.size() != expected.count)
            return false;

        for (const auto& row : rows)
            if (expected.names.count (row.name) == 0)
                return false;

        return true;
    }

    Expected expectedRows (const juce::Array<CabinetInfo>& merged, const juce::String& text,
                           const juce::StringArray& categories, int productType)
    {
        Expected expected;

        for (const auto& entry : merged)
        {
            if (FilterThread::matchesSearchText (entry, text, categories, productType))
            {
                expected.names.insert (entry.name);
                ++expected.count;
            }
        }

        return expected;
    }

    /** Handles events until the condition holds (or 10 s pass); false on the time-out. Each
        wait ends with the next event, at the latest the screen's own 100 ms tick. */
    template <typename Condition>
    bool dispatchUntil (Condition&& condition)
    {
        const auto deadline = now() + 10000.0;

        while (! condition())
        {
            if (now() > deadline)
                return false;

            juce::dispatchNextMessageOnSystemQueue (false);
        }

        return true;
    }

    struct Figures
    {
        double sumPass = 0, sumShown = 0, sumPainted = 0, worstShown = 0, worstPainted = 0, sumCpu = 0, worstCpu = 0, scan = 0;
    };
}

int main (int argc, char** argv)
{
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    const int rounds = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : 5;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("corvane-search-bench-" + juce::String (juce::Time::currentTimeMillis()));
    folder.createDirectory();
    ::setenv ("CORVANE_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
    const juce::String typed = "vintage 4x";
    const auto loadBefore = loadAverage();
    bool allUnder = true, timedOut = false;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::LookAndFeel::setDefaultLookAndFeel (&CorvaneLookAndFeel::getInstance());
        auto& c = *createMainTraitement();
        c.mGuiSize = 1.0f;
        c.mWelcomeMemoryManagerShown = 1;
        c.mProductType = 3;

        auto& catalogue = getGlobalFilterThread();
        catalogue.setComputerCabinets (makeCatalogue());
        catalogue.startFiltering (0);
        while (catalogue.getState() != FilterThread::finished)
            juce::Thread::sleep (1);

        auto screen = std::make_unique<VantaImpulseManager>();
        juce::DocumentWindow window ("bench", juce::Colours::black, 0);
        window.setContentNonOwned (screen.get(), true);
        window.setVisible (true);
        // The clock is told after the screen, so that the screen's own work is already posted
        // to the message thread when the clock notes the end of a pass.
        PassClock passClock;
        screen->mFilterThread->removeListener (screen.get());
        screen->mFilterThread->addListener (&passClock);
        screen->mFilterThread->addListener (screen.get());

        const auto merged = catalogue.getMergedList();
        const auto categories = screen->mFilterThread->getCategoryList();
        std::vector<Expected> expected;
        expected.push_back (expectedRows (merged, {}, categories, 3));

        for (int k = 1; k <= typed.length(); ++k)
            expected.push_back (expectedRows (merged, typed.substring (0, k), categories, 3));

        timedOut = ! dispatchUntil ([&] { return listShows (*screen, expected[0]); });

        // The window has been painted once, and the user looks at the list for a while
        // before typing (long enough for the image cache to let go of unused pictures).
        if (auto* peer = window.getPeer())
            peer->performAnyPendingRepaintsNow();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (6000);
        std::vector<Figures> figures ((size_t) typed.length());

        for (int round = 0; round < rounds && ! timedOut; ++round)
        {
            screen->mSearchField.setText ({}, true);
            timedOut = ! dispatchUntil ([&] { return listShows (*screen, expected[0]); });
            screen->mSearchField.moveCaretToEnd();

            for (int k = 1; k <= typed.length() && ! timedOut; ++k)
            {
                auto& f = figures[(size_t) k - 1];
                const auto letter = typed[k - 1];
                passClock.ended = 0.0;
                bool passStarted = false;

                const double cpuStart = processCpu();
                const double start = now();
                screen->mSearchField.keyPressed (juce::KeyPress (letter, 0, letter));
                // A message posted after the pass ended runs after the screen's rebuild of the
                // list (the queue keeps its order): the list is checked from then on.
                bool rebuilt = false;
                timedOut = ! dispatchUntil ([&]
                {
                    if (passClock.ended.load() > 0.0 && ! std::exchange (passStarted, true))
                        juce::MessageManager::callAsync ([&rebuilt] { rebuilt = true; });

                    return rebuilt && listShows (*screen, expected[(size_t) k]);
                });
                const double shown = now();

                if (auto* peer = window.getPeer())
                    peer->performAnyPendingRepaintsNow();

                const double painted = now();
                const double cpu = processCpu() - cpuStart;
                f.sumCpu += cpu;
                f.worstCpu = juce::jmax (f.worstCpu, cpu);
                const double pass = passClock.ended.load() > 0.0 ? passClock.ended.load() - start : 0.0;
                f.sumPass += pass;
                f.sumShown += shown - start;
                f.sumPainted += painted - start;
                f.worstShown = juce::jmax (f.worstShown, shown - start);
                f.worstPainted = juce::jmax (f.worstPainted, painted - start);

                const auto text = typed.substring (0, k);
                const double scanStart = now();
                int found = 0;

                for (const auto& entry : merged)
                    found += entry.name.containsIgnoreCase (text) ? 1 : 0;

                f.scan += now() - scanStart + (found < 0 ? 1 : 0);
            }
        }

        screen->mFilterThread->removeListener (&passClock);

#if JUCE_DEBUG
        const char* build = "Debug";
#else
        const char* build = "Release";
#endif

        std::cout << "Memory manager search over " << catalogueSize << " computer cabinets, " << build << " build, "
                  << rounds << " rounds, load average " << loadBefore << " before / " << loadAverage() << " after (ms):\n"
                  << "  key  text           pass    shown mean  shown worst  painted mean  painted worst  cpu mean  cpu worst  bare scan\n";

        for (int k = 0; k < typed.length() && ! timedOut; ++k)
        {
            const auto& f = figures[(size_t) k];
            std::cout << "  " << juce::String (k + 1).paddedLeft (' ', 3) << "  "
                      << ("\"" + typed.substring (0, k + 1) + "\"").paddedRight (' ', 12) << "  "
                      << juce::String (f.sumPass / rounds, 2).paddedLeft (' ', 6) << "  "
                      << juce::String (f.sumShown / rounds, 2).paddedLeft (' ', 10) << "  "
                      << juce::String (f.worstShown, 2).paddedLeft (' ', 11) << "  "
                      << juce::String (f.sumPainted / rounds, 2).paddedLeft (' ', 12) << "  "
                      << juce::String (f.worstPainted, 2).paddedLeft (' ', 13) << "  "
                      << juce::String (f.sumCpu / rounds, 2).paddedLeft (' ', 8) << "  "
                      << juce::String (f.worstCpu, 2).paddedLeft (' ', 9) << "  "
                      << juce::String (f.scan / rounds, 3).paddedLeft (' ', 9) << "\n";
            allUnder = allUnder && f.worstPainted < 16.0;
        }

        if (timedOut)
            std::cout << "the list did not show the filtered rows within 10 s\n";
        else
            std::cout << (allUnder ? "every keystroke painted under 16 ms\n" : "some keystroke took 16 ms or more\n");

        window.clearContentComponent();
        screen.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        deleteGlobalFilterThread();
        deleteMainTraitement();
        UiResources::releaseTypefaces();
        CorvaneLookAndFeel::deleteInstance();
    }

    folder.deleteRecursively();
    return timedOut ? 1 : 0;
}
