// Prints the USB link's figures against the simulated unit: edit latency
// (parameter setter to the report reaching the unit), unit to mirror (a unit
// report sent to the mirror holding it), the CPU of a linked, idle link, and an
// audition asked while the writer is busy (how long the call takes, and how long
// the audition waits before it is dropped).

#include "ProcessTicks.h"
#include "SimUnitServer.h"
#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "files/ComputerCabinets.h"
#include "support/LinkSteps.h"
#include "usb/MirrorAccess.h"
#include "usb/TransferEvents.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <dirent.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;
    constexpr int samples = 10000;
    // Edits come 3 ms apart, faster than a slider dragged on screen; back to back
    // they would queue behind the 1 ms spacing the unit gets between parameter reports.
    constexpr int editSpacingMs = 3;
    constexpr int idleSeconds = 5;
    // The writer gives a silent unit 5 s: the auditions measured must fit in them.
    constexpr int auditionSamples = 6;

    double microseconds (Clock::duration d) { return std::chrono::duration<double, std::micro> (d).count(); }

    void printFigures (const char* label, std::vector<double>& values, double targetP99Us)
    {
        std::sort (values.begin(), values.end());
        auto at = [&] (double q) { return values[(size_t) (q * (double) (values.size() - 1))]; };
        std::printf ("%-28s n=%zu  p50 %8.1f us  p99 %8.1f us  max %8.1f us  (p99 target < %.0f us)\n",
                     label, values.size(), at (0.5), at (0.99), values.back(), targetP99Us);
    }

    /** The floor under the link: 65 bytes written on a Unix stream socket until the same 65
        bytes are read by a thread waiting in poll on the other end, as the unit's side waits.
        Left alone, the kernel runs the reader on the writer's processor almost every time.
        The simulated unit's thread, which also wakes for its own timers, is woken on another
        one, and on a virtual machine that wake-up costs several times more: with
        otherProcessor the reader is pinned to another processor than the writer's, which is
        the floor the edit meets. hop() is called between the edits, so that both meet the
        machine in the same moments. */
    class BareHop
    {
    public:
        explicit BareHop (bool otherProcessor)
        {
            if (::socketpair (AF_UNIX, SOCK_STREAM, 0, fds) != 0)
                return;

            const int writerProcessor = sched_getcpu();
            const int count = (int) std::thread::hardware_concurrency();

            reader = std::thread ([this, otherProcessor, writerProcessor, count]
            {
                if (otherProcessor && count > 1)
                    pinTo ((writerProcessor + 1) % count);

                readFrames();
            });
        }

        ~BareHop()
        {
            if (fds[0] >= 0)
                ::close (fds[0]);

            if (reader.joinable())
                reader.join();

            if (fds[1] >= 0)
                ::close (fds[1]);
        }

        void hop()
        {
            uint8_t frame[65] {};
            const int before = received.load();
            const auto start = Clock::now();

            if (::write (fds[0], frame, sizeof (frame)) != (ssize_t) sizeof (frame))
                return;

            while (received.load() == before)
                std::this_thread::yield();

            times.push_back (microseconds (Clock::duration (readAt.load()) - start.time_since_epoch()));

            if (readerProcessor.load() == sched_getcpu())
                ++readOnWritersProcessor;
        }

        std::vector<double> times;
        int readOnWritersProcessor = 0;

    private:
        static void pinTo (int processor)
        {
            cpu_set_t set;
            CPU_ZERO (&set);
            CPU_SET (processor, &set);
            pthread_setaffinity_np (pthread_self(), sizeof (set), &set);
        }

        void readFrames()
        {
            uint8_t frame[65];

            for (;;)
            {
                size_t done = 0;

                while (done < sizeof (frame))
                {
                    pollfd p { fds[1], POLLIN, 0 };
                    ::poll (&p, 1, 1000);
                    const auto n = ::read (fds[1], frame + done, sizeof (frame) - done);

                    if (n <= 0)
                        return;

                    done += (size_t) n;
                }

                readAt = Clock::now().time_since_epoch().count();
                readerProcessor = sched_getcpu();
                ++received;
            }
        }

        int fds[2] { -1, -1 };
        std::thread reader;
        std::atomic<Clock::rep> readAt { 0 };
        std::atomic<int> received { 0 }, readerProcessor { -1 };
    };

    /** The writer's side of the hops stays on one processor, so that "another" holds. */
    void pinThisThreadWhereItRuns()
    {
        cpu_set_t set;
        CPU_ZERO (&set);
        CPU_SET (sched_getcpu(), &set);
        pthread_setaffinity_np (pthread_self(), sizeof (set), &set);
    }

    /** A full 96000 Hz cabinet in the computer's list: a file of a length, a block and the data. */
    juce::File addComputerCabinet (const juce::File& folder, const std::string& name)
    {
        constexpr size_t dataSize = 1148160;
        std::array<uint8_t, CabinetRecord::headerSize> header {};
        header[0] = 8;
        header[1] = (uint8_t) CabinetRecord::headerSize;
        std::copy (name.begin(), name.end(), header.begin() + 2);

        std::vector<uint8_t> data (dataSize);

        for (size_t i = 0; i < data.size(); ++i)
            data[i] = (uint8_t) ((i * 13) >> 2);

        const uint8_t block[] = { 1, 2, 3 };
        juce::MemoryOutputStream out;
        out.writeInt ((int) sizeof (block));
        out.write (block, sizeof (block));
        out.write (data.data(), data.size());

        const auto file = folder.getChildFile (juce::String (name) + ".rmp");
        file.replaceWithData (out.getData(), out.getDataSize());

        CabinetRecord record;
        record.name = name;
        record.file = file;
        record.header = header;
        auto list = ComputerCabinets::getList();
        list.add (record);
        ComputerCabinets::setList (list);
        return file;
    }

    bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = Clock::now() + std::chrono::milliseconds (timeoutMs);

        // Yields while it waits: a caller that spins without yielding keeps the CPU the
        // scheduler woke the writer on, and the figure would measure the spin, not the link.
        while (! condition())
        {
            if (Clock::now() > end)
                return false;

            std::this_thread::yield();
        }

        return true;
    }
}

int main()
{
    char folderPattern[] = "/tmp/corvane-bench-XXXXXX";

    if (mkdtemp (folderPattern) == nullptr)
        return 1;

    const std::string folder = folderPattern;
    ::setenv ("CORVANE_DATA_DIR", folder.c_str(), 1);
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    SimUnitModel::Settings settings;
    settings.model = SimUnitModel::Model::kr404;
    SimUnitServer unit (settings, folder + "/unit.sock");

    std::atomic<int> lastEditSeen { -1 };
    std::atomic<Clock::rep> lastEditTime { 0 };
    constexpr int editedParameter = 5;
    constexpr int reportedParameter = 11; // a full 0..127 range on the KR-404

    unit.setReportObserver ([&] (const ReportCodec::Report& r)
    {
        if (r[1] == ReportCodec::Type::parameter && r[2] == editedParameter)
        {
            lastEditTime = Clock::now().time_since_epoch().count();
            lastEditSeen = r[3];
        }
    });

    if (! unit.start())
        return 1;

    ::setenv ("CORVANE_HID_SOCKET", unit.getSocketPath().c_str(), 1);
    auto* controller = createMainTraitement();
    controller->selectUnit (unit.getSerial(), 1, "bench", unit.getSocketPath());
    controller->timerCallback (MainTraitement::watchdogTimerId);
    runLinkStepsUntilSettled (*controller, 10000);

    if (! waitUntil ([&] { return controller->mPresetNamesReceived.load() != 0; }, 10000))
    {
        std::fprintf (stderr, "the simulated unit did not link\n");
        return 1;
    }

    juce::Thread::sleep (500); // the lists and names settle

    std::vector<double> edits, incoming;
    edits.reserve (samples);
    incoming.reserve (samples);

    pinThisThreadWhereItRuns();
    BareHop sameProcessor (false), otherProcessor (true);

    for (int i = 0; i < samples; ++i)
    {
        const int value = 1 + i % 120;

        // One hop of each floor halfway between two edits, clear of the last edit's echo.
        const auto editAt = Clock::now() + std::chrono::milliseconds (editSpacingMs);
        std::this_thread::sleep_for (std::chrono::microseconds (editSpacingMs * 1000 / 2));
        sameProcessor.hop();
        otherProcessor.hop();
        std::this_thread::sleep_until (editAt);

        const auto start = Clock::now();
        getUsbWriteThread (false)->setParameter (editedParameter, value);

        if (! waitUntil ([&] { return lastEditSeen.load() == value; }, 1000))
            continue;

        edits.push_back (microseconds (Clock::duration (lastEditTime.load()) - start.time_since_epoch()));
        lastEditSeen = -1;
    }

    for (int i = 0; i < samples; ++i)
    {
        const int value = 1 + i % 120;
        ReportCodec::Report r {};
        ReportCodec::encodeUnitParameter (r, reportedParameter, value);
        const auto start = Clock::now();
        unit.inject (r);

        if (waitUntil ([&] { return MirrorAccess::value (reportedParameter) == value; }, 1000))
            incoming.push_back (microseconds (Clock::now() - start));

        MirrorAccess::storeFromDevice (reportedParameter, 0);
    }

    std::sort (edits.begin(), edits.end());
    std::sort (sameProcessor.times.begin(), sameProcessor.times.end());
    std::sort (otherProcessor.times.begin(), otherProcessor.times.end());
    const auto p99 = [] (const std::vector<double>& v) { return v.empty() ? 0.0 : v[(size_t) (0.99 * (double) (v.size() - 1))]; };
    const double editP99 = p99 (edits), hopP99 = p99 (sameProcessor.times), apartP99 = p99 (otherProcessor.times);
    const auto share = [] (const BareHop& h) { return h.times.empty() ? 0.0 : 100.0 * h.readOnWritersProcessor / (double) h.times.size(); };

    printFigures ("bare socket hop (65 bytes)", sameProcessor.times, 1000);
    std::printf ("  read on the writer's processor in %.1f %% of hops\n", share (sameProcessor));
    printFigures ("bare hop, 2 processors", otherProcessor.times, 1000);
    std::printf ("  read on the writer's processor in %.1f %% of hops\n", share (otherProcessor));
    printFigures ("edit to unit (3 ms apart)", edits, 1000);
    std::printf ("edit p99 over bare hop p99    %.1f x (target < 4 x)\n", hopP99 > 0.0 ? editP99 / hopP99 : 0.0);
    std::printf ("edit p99 over 2-processor hop %.1f x (the floor the edit meets)\n", apartP99 > 0.0 ? editP99 / apartP99 : 0.0);
    printFigures ("unit to mirror", incoming, 100);

    // Auditions asked while a cabinet write keeps the writer busy (the unit has stopped
    // answering it): the call returns without waiting for the writer, and the audition waits
    // for it on the controller's timer until it is dropped.
    {
        const auto cabinets = juce::File (folder).getChildFile ("Cabinets");
        cabinets.createDirectory();
        const auto busy = addComputerCabinet (cabinets, "BUSY");
        const auto tried = addComputerCabinet (cabinets, "TRIED");
        unit.withModel ([] (SimUnitModel& m) { m.transferFault = { SimUnitModel::TransferFault::Kind::silentAtPiece, 3 }; });
        auto* writer = getUsbWriteThread (false);
        std::vector<double> calls, waits;

        if (controller->writeComputerCabinet (5, busy, 0, 0, "BUSY", false)
            && waitUntil ([writer] { return writer->isTransferBusy(); }, 2000))
        {
            for (int i = 0; i < auditionSamples && writer->isTransferBusy(); ++i)
            {
                const auto start = Clock::now();
                controller->sendComputerCabinet (tried, 0, 0);
                const auto returned = Clock::now();
                calls.push_back (microseconds (returned - start));

                while (controller->mPendingAudition != nullptr && Clock::now() - returned < std::chrono::seconds (5))
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

                if (controller->mPendingAudition == nullptr && writer->isTransferBusy())
                    waits.push_back (microseconds (Clock::now() - returned) / 1000.0);
            }
        }

        std::sort (calls.begin(), calls.end());
        std::sort (waits.begin(), waits.end());
        const auto median = [] (const std::vector<double>& v) { return v.empty() ? 0.0 : v[v.size() / 2]; };
        std::printf ("audition, writer busy        call n=%zu  p50 %8.1f us  max %8.1f us\n",
                     calls.size(), median (calls), calls.empty() ? 0.0 : calls.back());
        std::printf ("  dropped after              n=%zu  p50 %8.1f ms  max %8.1f ms  (kept %d ms)\n",
                     waits.size(), median (waits), waits.empty() ? 0.0 : waits.back(), MainTraitement::auditionWaitMs);

        unit.withModel ([] (SimUnitModel& m) { m.transferFault = {}; });
        unit.setSilent (false);
        writer->endTransfer (USBThread::TransferEnd::interrupted);
        waitUntil ([writer] { return ! writer->isTransferBusy(); }, 10000);
        // The write cut short here is the benchmark's own doing: nobody is told of it.
        TransferEvents::clear();
    }

    controller->start();
    const long ticksPerSecond = sysconf (_SC_CLK_TCK);
    const long before = programTicks();
    // The program's own loop blocks until a message comes; runDispatchLoopUntil would poll
    // every millisecond and count its own wake-ups as the link's.
    struct StopAfter : juce::Timer
    {
        void timerCallback() override
        {
            stopTimer();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    } stopper;
    stopper.startTimer (idleSeconds * 1000);
    juce::MessageManager::getInstance()->runDispatchLoop();
    const long used = programTicks() - before;
    std::printf ("linked and idle CPU          %.2f %% of one core over %d s (target < 1.5 %%)\n",
                 100.0 * (double) used / (double) (ticksPerSecond * idleSeconds), idleSeconds);


    deleteMainTraitement();
    unit.stop();
    juce::MessageManager::deleteInstance();
    juce::File (folder).deleteRecursively();
    return 0;
}
