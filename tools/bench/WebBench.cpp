// Prints the web clients' figures against the local web stand-in on loopback: a 50 MB file
// through DownloadThread and through one update item (download, sums, rename), each beside
// libcurl's easy interface on the same file (medians of interleaved runs), and how much the
// peak resident memory of a download rises for 50 MB against 5 MB.
//
//     corvane-web-bench [--runs N]

#include "WebStandIn.h"
#include "device/AppState.h"
#include "device/FileNames.h"
#include "device/MainTraitement.h"
#include "web/DownloadThread.h"
#include "web/DownloadUpdateThread.h"

#include <juce_events/juce_events.h>
#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
    constexpr juce::int64 bigBytes = 50 * 1024 * 1024;
    constexpr juce::int64 smallBytes = 5 * 1024 * 1024;
    constexpr double mebibyte = 1024.0 * 1024.0;

    /** Peak resident set of this process in kB (VmHWM). */
    long peakResidentKb()
    {
        // The kernel's high-water mark does not fall when memory is freed, so a download's rise
        // can be hidden by an earlier, higher peak. That is why each rise is measured in a process
        // of its own.
        std::ifstream status ("/proc/self/status");
        std::string line;

        // The label is six characters long; stol then skips the blanks and stops at the unit. A
        // status without this line gives 0.
        while (std::getline (status, line))
            if (line.rfind ("VmHWM:", 0) == 0)
                return std::stol (line.substr (6));

        return 0;
    }

    // Fills the file with pseudo-random bytes from a fixed seed, so each run of the benchmark
    // serves the same content.
    void writeFile (const juce::File& file, juce::int64 size)
    {
        file.getParentDirectory().createDirectory();
        juce::FileOutputStream out (file);
        // JUCE opens an existing file for appending, so the position is reset and the old content
        // cut off before writing.
        out.setPosition (0);
        out.truncate();
        juce::HeapBlock<juce::uint8> block (65536);
        juce::Random random (1234);

        for (juce::int64 written = 0; written < size; written += 65536)
        {
            for (int i = 0; i < 65536; ++i)
                block[i] = (juce::uint8) random.nextInt (256);

            // The last block is cut to what remains: a size of 100000 is written as 65536 and then
            // 34464 bytes.
            out.write (block.get(), (size_t) juce::jmin ((juce::int64) 65536, size - written));
        }
    }

    // Write callback for libcurl, which compares the result with the bytes it delivered and aborts
    // the transfer when they differ. libcurl passes a size of 1, so fwrite's item count is also
    // the byte count.
    size_t writeToFile (char* data, size_t size, size_t count, void* file)
    {
        return std::fwrite (data, size, count, static_cast<FILE*> (file));
    }

    // The yardstick for the other two clients: a plain blocking transfer into a file. Only
    // curl_easy_perform is timed; setting up the handle and closing the file stay outside.
    double curlSeconds (const juce::String& url, const juce::File& target)
    {
        target.deleteFile();
        auto* file = std::fopen (target.getFullPathName().toRawUTF8(), "wb");
        auto* curl = curl_easy_init();
        curl_easy_setopt (curl, CURLOPT_URL, url.toRawUTF8());
        curl_easy_setopt (curl, CURLOPT_WRITEFUNCTION, writeToFile);
        curl_easy_setopt (curl, CURLOPT_WRITEDATA, file);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        curl_easy_perform (curl);
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        curl_easy_cleanup (curl);
        std::fclose (file);
        return seconds;
    }

    // Times one download from starting the thread until it has exited, so thread start-up is part
    // of the figure. A failed download gives -1.0, which no real run can produce.
    double downloadThreadSeconds (const juce::String& url, const juce::File& target)
    {
        // Every run writes a new file: replacing the last one's blocks is not counted.
        target.deleteFile();
        DownloadThread thread ("bench download", -1);
        thread.setFileDownload (juce::URL::createWithoutParsing (url), target);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        thread.startDownload();
        // -1 waits without a time limit.
        thread.waitForThreadToExit (-1);
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        return thread.isSuccessful() ? seconds : -1.0;
    }

    // Runs the download of firmware item 0 once more and times it until the thread has exited. The
    // item must already exist, so main runs a firmware check first. Any final state other than
    // verified gives -1.0.
    double updateItemSeconds (DownloadUpdateThread& updates)
    {
        auto item = updates.getFirmwareItem (0);
        item.file.deleteFile();

        {
            // After a run the item is no longer marked as waiting for a download. Setting the
            // state back lets the same item be fetched again in the next run; the list is shared
            // with the thread, hence the lock.
            const juce::ScopedLock sl (updates.itemLock);
            updates.firmwareItems[0].state = DownloadItem::newerAvailable;
        }

        updates.requestFirmwareDownload();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        updates.start();
        updates.waitForThreadToExit (-1);
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        return updates.getFirmwareItem (0).state.load() == DownloadItem::verified ? seconds : -1.0;
    }

    // Takes a copy, so the caller's order of runs is kept. An even count gives the upper of the
    // two middle values: the third of four. The list must not be empty, which holds because main
    // makes at least one run.
    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    }

    /** In a child process: the rise of the peak resident set over one DownloadThread download. */
    int measureRise (const juce::String& url, const juce::File& target)
    {
        // A small download first, so libcurl and the thread machinery are in place.
        downloadThreadSeconds (url.replace ("big.bin", "tiny.bin"), target);
        const auto before = peakResidentKb();
        downloadThreadSeconds (url, target);
        // The bare number is the child's whole message to the parent, which parses the output from
        // its start. Anything else printed before it would spoil the figure.
        std::printf ("%ld\n", peakResidentKb() - before);
        return 0;
    }

    // Starts this same executable with --rise, so that the measurement begins with a fresh peak.
    // Returns the rise in kB, or -1 when the child cannot be started.
    long riseInChild (const juce::String& url, const juce::File& target)
    {
        juce::ChildProcess child;
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

        if (! child.start (juce::StringArray { self, juce::String ("--rise"), url, target.getFullPathName() }))
            return -1;

        // Blocks until the child has closed its output, so the two measurements never run at the
        // same time.
        const auto output = child.readAllProcessOutput();
        return output.trim().getLargeIntValue();
    }
}

int main (int argc, char* argv[])
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    if (argc == 4 && juce::String (argv[1]) == "--rise")
        return measureRise (argv[2], juce::File (argv[3]));

    int runs = 5;

    // The bound keeps argv[i + 1] valid, so a trailing --runs without a number is ignored. A value
    // of 0 or plain text becomes 1 run, and the last of several --runs counts.
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == "--runs")
            runs = juce::jmax (1, juce::String (argv[i + 1]).getIntValue());

    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("corvane-web-bench-" + juce::Uuid().toString());
    const auto root = scratch.getChildFile ("web");
    // The folders below the web root mirror the path in the download addresses further down; the
    // two have to change together.
    const auto data = root.getChildFile ("veldmark_data/rmp/bench");
    writeFile (data.getChildFile ("big.bin"), bigBytes);
    writeFile (data.getChildFile ("small.bin"), smallBytes);
    writeFile (data.getChildFile ("tiny.bin"), 65536);
    // The only firmware entry points at big.bin, so the update item fetches the same 50 MB as the
    // other two clients.
    root.getChildFile ("update.xml").replaceWithText (
        "<veldmark><firmware><VantaV3><id>Vanta</id><vermaj>9</vermaj><vermin>0</vermin>"
        "<fileurl>bench/big.bin</fileurl><name>bench</name><filesize>auto</filesize>"
        "<filechecksum>auto</filechecksum></VantaV3></firmware></veldmark>");

    WebStandIn standIn (root, {});

    if (! standIn.start())
    {
        std::fprintf (stderr, "The web stand-in cannot listen\n");
        return 1;
    }

    const auto bigUrl = standIn.getBaseUrl() + "veldmark_data/rmp/bench/big.bin";
    const auto target = scratch.getChildFile ("downloads/big.bin");
    // fopen does not create missing folders, so the target's folder has to exist before the
    // libcurl run.
    target.getParentDirectory().createDirectory();

    // A controller over the scratch folder, whose store address is the stand-in's.
    const auto dataDir = scratch.getChildFile ("data");
    ::setenv ("CORVANE_DATA_DIR", dataDir.getFullPathName().toRawUTF8(), 1);
    // The folder and the address file are in place before the controller is created, so it can
    // find them whenever it reads them.
    dataDir.getChildFile (FileNames::programFolderName).createDirectory();
    dataDir.getChildFile (FileNames::programFolderName).getChildFile (FileNames::localConfigFileName)
        .replaceWithText (standIn.getBaseUrl());
    auto* controller = createMainTraitement();
    controller->mProductType = 3;
    controller->mFirmwareVersion[2] = 3;
    controller->mFirmwareVersion[3] = 12;

    auto& updates = getDownloadUpdateThread();
    // One check, waited for to its end, fills the firmware list that the timed runs use. Its own
    // time is in none of the figures.
    updates.requestFirmwareCheck();
    updates.start();
    updates.waitForThreadToExit (-1);

    std::vector<double> curlRuns, threadRuns, updateRuns;

    // The three clients take turns, so a slow spell of the machine touches them alike instead of
    // falling on one. The first two share the target file, and each deletes it before its clock
    // starts.
    for (int i = 0; i < runs; ++i)
    {
        curlRuns.push_back (curlSeconds (bigUrl, target));
        threadRuns.push_back (downloadThreadSeconds (bigUrl, target));
        updateRuns.push_back (updateItemSeconds (updates));
    }

    // MB here means 1024 * 1024 bytes, so this is 50, and a median of 0.5 s prints as 100.0 MB/s.
    const auto mb = (double) bigBytes / mebibyte;
    const auto curlRate = mb / median (curlRuns);
    const auto threadRate = mb / median (threadRuns);
    const auto updateRate = mb / median (updateRuns);

    std::printf ("50 MB from the web stand-in on loopback, median of %d interleaved runs:\n", runs);
    std::printf ("  libcurl easy interface   %8.1f MB/s\n", curlRate);
    std::printf ("  DownloadThread           %8.1f MB/s  (%.2f x libcurl, target >= 0.80)\n", threadRate, threadRate / curlRate);
    std::printf ("  update item (+ sums)     %8.1f MB/s  (%.2f x libcurl, target >= 0.80)\n", updateRate, updateRate / curlRate);

    const auto riseSmall = riseInChild (standIn.getBaseUrl() + "veldmark_data/rmp/bench/small.bin", target);
    // The size of the file should hardly show in the peak. A client that held the whole file in
    // memory would rise by some 51200 kB here, far over the 4096 kB allowed for the difference.
    const auto riseBig = riseInChild (bigUrl, target);
    std::printf ("Peak resident memory rise of one download: 5 MB %ld kB, 50 MB %ld kB  (difference %ld kB, target <= 4096 kB)\n",
                 riseSmall, riseBig, riseBig - riseSmall);

    // The controller is deleted while its server still answers, and the scratch folder goes only
    // after both users of it are done.
    deleteMainTraitement();
    standIn.stop();
    scratch.deleteRecursively();
    juce::MessageManager::deleteInstance();
    juce::DeletedAtShutdown::deleteAll();
    return 0;
}
