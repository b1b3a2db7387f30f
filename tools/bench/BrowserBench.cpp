// Prints the cabinet browser's figures: the computer's cabinet folder scanned on a worker
// (against reading and inflating the same files with zlib alone), a rebuild and a filter
// pass of the list builder, the longest message-thread stall and hand-over while they run,
// and the unpacking of a full download.
//
// Data, generated in a temporary folder: 1,000 packages with four pictures and ".rmp"
// headers, a unit with 32 cabinets and 4 x 128 user impulses, 300 store records and
// 2,000 impulse files in nested folders.

#include "device/CabinetRecord.h"
#include "device/SlotRecords.h"
#include "files/CabinetPackage.h"
#include "files/ComputerCabinets.h"
#include "files/FilterThread.h"

#include <juce_events/juce_events.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;
    constexpr int packages = 1000;
    constexpr int storeRecords = 300;
    constexpr int impulseFiles = 2000;
    constexpr int unitCabinets = 32;
    // Odd, so the median is the middle measured value. The hand-over loop runs one extra round to
    // warm up.
    constexpr int rounds = 5;
    const char* const sizes[] = { "4x12", "2x12", "1x12", "4x10", "1x15" };

    double ms (Clock::duration d) { return std::chrono::duration<double, std::milli> (d).count(); }

    // Only the signature is that of a PNG; the rest is noise that hardly compresses. The fixed
    // seed gives the same bytes on every run, which keeps runs comparable.
    juce::MemoryBlock pseudoPicture (int seed, size_t size)
    {
        juce::MemoryBlock bytes (size);
        juce::Random random (seed);
        const uint8_t signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
        bytes.copyFrom (signature, 0, sizeof (signature));

        for (size_t i = sizeof (signature); i < size; ++i)
            bytes[i] = (char) random.nextInt (256);

        return bytes;
    }

    juce::MemoryBlock header (const juce::String& name, int sizeCode)
    {
        // The block starts zeroed, so bytes not set below stay 0.
        juce::MemoryBlock bytes (CabinetRecord::headerSize, true);
        auto* data = static_cast<uint8_t*> (bytes.getData());
        data[0] = 8;
        data[1] = 216;
        // The limit of 58 includes the terminating zero: the name takes bytes 2 to 59 at most and
        // can't run into the size code at 60.
        name.copyToUTF8 (reinterpret_cast<char*> (data + 2), 58);
        data[60] = (uint8_t) sizeCode;
        return bytes;
    }

    // Packages, unit cabinets and store records all take their names from here, so the three lists
    // overlap. The padding to four digits makes text order match number order.
    juce::String nameOf (int i) { return "Cabinet " + juce::String (i).paddedLeft ('0', 4); }

    void writeFile (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    // Contents depend only on the loop indices, so each run measures the same data. The folders
    // needn't exist beforehand, as createDirectory also makes missing parents.
    void generate (const juce::File& cabinets, const juce::File& impulses)
    {
        cabinets.createDirectory();

        for (int i = 0; i < packages; ++i)
        {
            const auto name = nameOf (i);
            juce::XmlElement root ("Cabinet");
            root.setAttribute ("Version", 2);
            root.setAttribute ("Date", "2021-06-01");
            root.setAttribute ("Hauteur", 208);
            root.setAttribute ("HauteurCm", 76);
            root.setAttribute ("OffsetY", 265);
            root.setAttribute ("CrdMicX", 120);
            root.setAttribute ("CrdMicY", 200);
            root.setAttribute ("Size", 6 + i % 3);
            root.setAttribute ("Instrument", i % 7 == 0 ? 1 : 0);
            root.setAttribute ("Studio", "Studio " + juce::String (i % 20));
            // One package in ten mentions "green", a word of the search text used for the filter
            // pass: 100 of the 1,000.
            root.createNewChildElement ("CabDsc")->addTextElement (i % 10 == 0 ? "A green and warm cabinet" : "A dark cabinet with a tight low end");
            auto* mics = root.createNewChildElement ("mics");
            for (auto* mic : { "SM57", "MD421", "R121", "U87" })
                mics->createNewChildElement ("mic")->setAttribute ("name", mic);
            root.createNewChildElement ("catgs")->createNewChildElement ("c")->setAttribute ("name", "Vintage");
            const auto packed = CabinetPackage::compress (root);
            writeFile (cabinets.getChildFile (name + ".vkcab"), packed);

            writeFile (CabinetPackage::getPictureFile (cabinets, name, 'F'), pseudoPicture (i, 40000));
            writeFile (CabinetPackage::getPictureFile (cabinets, name, 'B'), pseudoPicture (i + 1, 40000));
            writeFile (CabinetPackage::getPictureFile (cabinets, name, 'T'), pseudoPicture (i + 2, 8000));
            writeFile (CabinetPackage::getPictureFile (cabinets, name, 'C'), pseudoPicture (i + 3, 12000));

            juce::MemoryOutputStream rmp;
            // The header is preceded by its length as a 4-byte integer.
            rmp.writeInt (CabinetRecord::headerSize);
            rmp << header (name, 6);
            writeFile (ComputerCabinets::getCabinetFile (cabinets, name), rmp.getMemoryBlock());
        }

        for (int i = 0; i < impulseFiles; ++i)
        {
            // As 5 divides 20, each "Folder" gets just one "Sub": index 27 goes to "Folder 7/Sub
            // 2", as do 7 and 47. That makes 20 leaf folders of 100 files, and each holds a single
            // file type because odd and even indices never share a folder.
            const auto folder = impulses.getChildFile ("Folder " + juce::String (i % 20)).getChildFile ("Sub " + juce::String (i % 5));
            folder.createDirectory();
            folder.getChildFile ("Impulse " + juce::String (i) + (i % 2 ? ".wav" : ".kur")).replaceWithText ("x");
        }
    }

    /** Reads the files the scan reads and inflates the packages with zlib itself. */
    double zlibAloneMs (const juce::File& cabinets)
    {
        const auto start = Clock::now();
        // One buffer of 1 MiB serves all packages, so the baseline doesn't pay for an allocation
        // per file.
        std::vector<unsigned char> out (1 << 20);

        for (const auto& package : cabinets.findChildFiles (juce::File::findFiles, false, "*.vkcab"))
        {
            juce::MemoryBlock bytes;
            package.loadFileAsData (bytes);
            // uncompress reads the capacity from length and overwrites it with the inflated size,
            // so it has to be set again for each package.
            uLongf length = (uLongf) out.size();
            uncompress (out.data(), &length, static_cast<const Bytef*> (bytes.getData()), (uLong) bytes.getSize());

            const auto name = package.getFileNameWithoutExtension();
            for (auto letter : { 'T', 'C' })
                CabinetPackage::getPictureFile (cabinets, name, letter).loadFileAsData (bytes);

            // Only the start of the file is read, at most 220 bytes.
            juce::FileInputStream rmp (ComputerCabinets::getCabinetFile (cabinets, name));
            char head[220];
            rmp.read (head, sizeof (head));
        }

        return ms (Clock::now() - start);
    }

    /** Runs a callable on a worker thread and returns its duration. */
    template <typename Work>
    double onWorker (Work work)
    {
        double result = 0.0;
        // The clock is read inside the thread, so starting and joining it are not counted. The
        // join also makes it valid to capture result and work by reference.
        std::thread worker ([&] { const auto start = Clock::now(); work(); result = ms (Clock::now() - start); });
        worker.join();
        return result;
    }

    // Takes the end time in the callback itself, so the figure doesn't include the delay until the
    // waiting loop notices. The end must be stored before the signal, because pass reads it as
    // soon as its wait succeeds. The event resets itself after a successful wait and is ready for
    // the next pass.
    struct PassTimer : public FilterThread::Listener
    {
        void filterThreadFinished (FilterThread*) override { end = Clock::now(); done.signal(); }
        Clock::time_point end;
        juce::WaitableEvent done;
    };

    /** Counts the longest gap between the callbacks of a 1 ms timer on the message thread. */
    struct StallWatch : public juce::Timer
    {
        void timerCallback() override
        {
            const auto now = Clock::now();

            // The first callback has no predecessor to measure from; a default time point marks
            // that case.
            if (last != Clock::time_point())
                longest = std::max (longest, ms (now - last));

            last = now;
        }

        Clock::time_point last;
        double longest = 0.0;
    };

    juce::Array<CabinetRecord> storeList()
    {
        juce::Array<CabinetRecord> records;

        for (int i = 0; i < storeRecords; ++i)
        {
            CabinetRecord record;
            // Every fourth number, 0 to 1196: the first 250 records share a name with a generated
            // package, the last 50 have names found only in the store.
            record.name = nameOf (i * 4);
            record.size = 6;
            record.instrument = i % 7 == 0 ? 1 : 0;
            record.storeCategory = sizes[i % 5];
            record.storeValue = i;
            // Records 0, 9, 18 and so on mention "Green", 34 of the 300.
            record.description = i % 9 == 0 ? "Green speakers" : "Store cabinet";
            record.pictureC = pseudoPicture (i, 12000);
            records.add (record);
        }

        return records;
    }

    // Sorts its own copy, so the caller's order is kept. The list must not be empty; with five
    // values it returns the one at index 2.
    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    }
}

int main()
{
    // Declared first so that it is destroyed last: the timer and the message loop below need
    // JUCE's message manager.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    // This only makes up an unused name; generate creates the folder along with its children.
    const auto root = juce::File::createTempFile ("browser-bench");
    const auto cabinets = root.getChildFile ("Cabinets");
    const auto impulses = root.getChildFile ("Impulses");
    generate (cabinets, impulses);

    // Warm: the first scan fills the page cache.
    ComputerCabinets::scanFolder (cabinets);
    std::vector<double> scans, baselines;
    juce::Array<CabinetRecord> computer;

    for (int i = 0; i < rounds; ++i)
    {
        // Scan and baseline alternate, so a change in the machine's load touches both. The result
        // of the last scan is kept as the computer list for the passes below.
        scans.push_back (onWorker ([&] { computer = ComputerCabinets::scanFolder (cabinets); }));
        baselines.push_back (zlibAloneMs (cabinets));
    }

    // Zeroed first; each slot then gets byte 0 set to 1 and its name from byte 3 on. The names are
    // those of packages 0, 3, 6 up to 93.
    std::array<CabinetSlotRecord, unitCabinets> unit {};

    for (int i = 0; i < unitCabinets; ++i)
    {
        unit[(size_t) i].bytes[0] = 1;
        nameOf (i * 3).copyToUTF8 (reinterpret_cast<char*> (unit[(size_t) i].bytes.data() + 3), 58);
        unit[(size_t) i].bytes[CabinetSlotRecord::sizeCodeOffset] = 6;
    }

    FilterThread::UserImpulseTable banks {};

    for (auto& bank : banks)
        for (size_t slot = 0; slot < bank.size(); ++slot)
        {
            bank[slot].bytes[0] = 1;
            ("User " + juce::String ((int) slot)).copyToUTF8 (reinterpret_cast<char*> (bank[slot].bytes.data() + 3), 58);
        }

    FilterThread filter;
    filter.setUserImpulseFolder (impulses);
    PassTimer timer;
    filter.addListener (&timer);
    StallWatch stalls;
    double longestHandOver = 0.0, firstHandOver = 0.0;
    bool measuring = false;
    std::vector<double> rebuilds, filters;
    const auto store = storeList();

    // Times one hand-over and keeps the longest, with the warm-up round apart. The maxima need no
    // lock: the worker's calls are over and joined before the message thread makes its own.
    auto timed = [&] (auto handOver)
    {
        const auto start = Clock::now();
        handOver();
        const auto took = ms (Clock::now() - start);

        if (measuring)
            longestHandOver = std::max (longestHandOver, took);
        else
            firstHandOver = std::max (firstHandOver, took);
    };

    // Runs one pass to its end and returns its duration. It returns only after the listener was
    // called, so the caller can change the search text without disturbing a running pass.
    auto pass = [&] (int mode)
    {
        const auto start = Clock::now();
        filter.startFiltering (mode);

        // The message thread keeps running while the pass works.
        while (! timer.done.wait (0))
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        return ms (timer.end - start);
    };

    // The timer fires only while the message loop runs, so work done on this thread between two
    // loops, such as copying the lists, counts as a gap too. A gap also contains the timer's own 1
    // ms interval.
    stalls.startTimer (1);

    // Round 0 warms the allocator and the page cache; its hand-overs are printed apart.
    for (int i = 0; i <= rounds; ++i)
    {
        measuring = i > 0;

        // Drops the stalls of the warm-up round, so the printed figure covers rounds 1 to 5.
        if (i == 1)
            stalls.longest = 0.0;

        // Hand-overs come from workers (the scan, the USB reader, the catalogue thread) while
        // the message thread goes on; the lists are the callers' own copies, taken over.
        auto computerCopy = computer;
        // Copied before the worker starts, so the timed calls only move the lists in.
        auto storeCopy = store;
        std::atomic<bool> handedOver { false };
        std::thread worker ([&]
        {
            timed ([&] { filter.setDeviceCabinets (unit.data(), unitCabinets); });
            // Each bank is timed on its own, so the figure is the longest single call and not the
            // sum of all banks.
            for (int bank = 0; bank < FilterThread::numBanks; ++bank)
                timed ([&] { filter.setDeviceUserImpulses (banks, bank); });
            timed ([&] { filter.setComputerCabinets (std::move (computerCopy)); });
            timed ([&] { filter.setStoreCabinets (std::move (storeCopy)); });
            handedOver = true;
        });

        // Joining straight away would block the message thread for the whole hand-over and show up
        // as a stall. Once the flag is set, the join below has next to nothing left to wait for.
        while (! handedOver.load())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        worker.join();
        // The rebuild is measured without a search text, the filter pass after it with one.
        filter.setSearchText ({});
        const auto rebuild = pass (0);

        filter.setSearchText ("4x12 green");
        const auto filtering = pass (1);

        if (measuring)
        {
            rebuilds.push_back (rebuild);
            filters.push_back (filtering);
        }

        // Unlike the hand-overs above, this one is timed on the message thread itself.
        timed ([&] { filter.setSearchText ("4x12 green"); });
    }

    stalls.stopTimer();
    // The timer is declared after the filter and so is destroyed before it; without this call the
    // filter would be left with a dangling listener.
    filter.removeListener (&timer);
    // The counts are read after the last round's filter pass has finished, so they belong to the
    // search for "4x12 green".
    const auto matches = filter.getFilteredList().size();
    const auto merged = filter.getMergedList().size();

    // A full download: the 96000 Hz impulse and four pictures inside the package. Each file
    // is written through a temporary file that is synced before it replaces the target: the
    // same run in a memory-backed folder shows the part that is not the disk's.
    auto unpackMs = [&] (const juce::File& folder)
    {
        std::vector<double> unpacks;
        folder.createDirectory();

        for (int i = 0; i < rounds; ++i)
        {
            juce::XmlElement package ("Cabinet");
            package.setAttribute ("Version", 2);
            auto* rmp = package.createNewChildElement ("Rmp");
            // Noise takes the place of the impulse, so only its size is realistic. A group size of
            // 0 writes the hex digits without spaces, two for each byte. The temporary block lives
            // until the end of the statement, which keeps its pointer valid.
            rmp->setAttribute ("Data", juce::String::toHexString (pseudoPicture (7, CabinetPackage::fullImageSize).getData(), (int) CabinetPackage::fullImageSize, 0));

            for (auto* element : { "Image", "Image_t", "Image_b", "Image_c" })
                package.createNewChildElement (element)->setAttribute ("Data", juce::String::toHexString (pseudoPicture (i, 40000).getData(), 40000, 0));

            const auto file = folder.getChildFile ("Full.vkcab");
            // Written afresh in each round and before the clock starts, so building and
            // compressing the package are not counted.
            writeFile (file, CabinetPackage::compress (package));
            bool checksum = false;
            const auto start = Clock::now();
            unpackCabinetPackage (file, false, checksum, "0123456789abcdef0123456789abcdef");
            unpacks.push_back (ms (Clock::now() - start));
        }

        // The folder in shared memory lies outside root, so the clean-up at the end of main would
        // not reach it.
        folder.deleteRecursively();
        return median (unpacks);
    };

    const auto unpackOnDisk = unpackMs (root.getChildFile ("Download"));
    const juce::File shm ("/dev/shm");
    // Where /dev/shm doesn't exist, the figure is printed as -1.0. The folder name is one not yet
    // in use, so deleting it afterwards can't remove somebody else's files.
    const auto unpackInMemory = shm.isDirectory() ? unpackMs (shm.getNonexistentChildFile ("browser-bench", {})) : -1.0;

    root.deleteRecursively();

    // The medians keep one slow round from shifting the figures, while stalls and hand-overs are
    // reported as their worst case.
    const auto scan = median (scans), baseline = median (baselines);
    std::printf ("corvane-browser-bench: %d packages, %d store records, %d unit cabinets, 4 x 128 user impulses, %d impulse files\n",
                 packages, storeRecords, unitCabinets, impulseFiles);
    std::printf ("folder scan (worker, warm)      %8.1f ms  (target < 300 ms; %zu cabinets)\n", scan, (size_t) computer.size());
    std::printf ("zlib alone on the same files    %8.1f ms  (scan / zlib alone = %.2f, target <= 3)\n", baseline, scan / baseline);
    std::printf ("rebuild pass                    %8.1f ms  (target < 150 ms; %d entries)\n", median (rebuilds), merged);
    std::printf ("filter pass \"4x12 green\"        %8.1f ms  (target < 10 ms; %d matches)\n", median (filters), matches);
    std::printf ("longest message-thread stall    %8.1f ms  (1 ms timer; target < 5 ms)\n", stalls.longest);
    std::printf ("longest hand-over               %8.1f ms  (target < 5 ms; first round %.1f ms)\n", longestHandOver, firstHandOver);
    std::printf ("unpack a full download          %8.1f ms  (1.1 MB impulse, 4 pictures; target < 50 ms)\n", unpackOnDisk);
    std::printf ("  the same in /dev/shm          %8.1f ms  (without the disk's syncs)\n", unpackInMemory);
    // The targets are only printed beside the figures; a missed one doesn't change the exit code.
    return 0;
}
