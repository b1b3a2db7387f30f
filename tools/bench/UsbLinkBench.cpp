// Prints the USB link's figures against the simulated unit: edit latency
// (parameter setter to the report reaching the unit), unit to mirror (a unit
// report sent to the mirror holding it), and the CPU of a linked, idle link.

#include "ProcessTicks.h"
#include "SimUnitServer.h"
#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "usb/MirrorAccess.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

    double microseconds (Clock::duration d) { return std::chrono::duration<double, std::micro> (d).count(); }

    void printFigures (const char* label, std::vector<double>& values, double targetP99Us)
    {
        std::sort (values.begin(), values.end());
        auto at = [&] (double q) { return values[(size_t) (q * (double) (values.size() - 1))]; };
        std::printf ("%-28s n=%zu  p50 %8.1f us  p99 %8.1f us  max %8.1f us  (p99 target < %.0f us)\n",
                     label, values.size(), at (0.5), at (0.99), values.back(), targetP99Us);
    }

    struct Hops
    {
        std::vector<double> microseconds;
        int readOnWritersProcessor = 0;
    };

    bool pinTo (int processor)
    {
        cpu_set_t set;
        CPU_ZERO (&set);
        CPU_SET (processor, &set);
        return pthread_setaffinity_np (pthread_self(), sizeof (set), &set) == 0;
    }

    /** The floor under the link: 65 bytes written on a Unix stream socket until the same 65
        bytes are read by a thread waiting in poll on the other end, as the unit's side waits.
        Left alone, the kernel runs the reader on the writer's processor almost every time;
        the simulated unit's thread, which also wakes for its own timers, is woken on another
        one, and on a virtual machine that wake-up costs several times more. With
        otherProcessor the two ends are pinned apart, which is the floor the edit meets. */
    Hops bareSocketHops (int count, bool otherProcessor)
    {
        Hops result;
        int fds[2];

        if (::socketpair (AF_UNIX, SOCK_STREAM, 0, fds) != 0)
            return result;

        std::atomic<Clock::rep> readAt { 0 };
        std::atomic<int> received { 0 }, readerProcessor { -1 };

        std::thread reader ([&]
        {
            if (otherProcessor)
                pinTo (1);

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
        });

        std::thread writer ([&]
        {
            if (otherProcessor)
                pinTo (0);

            uint8_t frame[65] {};

            for (int i = 0; i < count; ++i)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (editSpacingMs));
                const int before = received.load();
                const auto start = Clock::now();

                if (::write (fds[0], frame, sizeof (frame)) != (ssize_t) sizeof (frame))
                    break;

                while (received.load() == before)
                    std::this_thread::yield();

                result.microseconds.push_back (microseconds (Clock::duration (readAt.load()) - start.time_since_epoch()));

                if (readerProcessor.load() == sched_getcpu())
                    ++result.readOnWritersProcessor;
            }
        });

        writer.join();
        ::close (fds[0]);
        reader.join();
        ::close (fds[1]);
        return result;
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

    if (! waitUntil ([&] { return controller->mPresetNamesReceived.load() != 0; }, 10000))
    {
        std::fprintf (stderr, "the simulated unit did not link\n");
        return 1;
    }

    juce::Thread::sleep (500); // the lists and names settle

    std::vector<double> edits, incoming;
    edits.reserve (samples);
    incoming.reserve (samples);

    for (int i = 0; i < samples; ++i)
    {
        const int value = 1 + i % 120;
        std::this_thread::sleep_for (std::chrono::milliseconds (editSpacingMs));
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

    auto hops = bareSocketHops (samples / 5, false);
    const bool twoProcessors = std::thread::hardware_concurrency() > 1;
    auto apart = twoProcessors ? bareSocketHops (samples / 5, true) : Hops {};
    std::sort (edits.begin(), edits.end());
    std::sort (hops.microseconds.begin(), hops.microseconds.end());
    std::sort (apart.microseconds.begin(), apart.microseconds.end());
    const auto p99 = [] (const std::vector<double>& v) { return v.empty() ? 0.0 : v[(size_t) (0.99 * (double) (v.size() - 1))]; };
    const double editP99 = p99 (edits), hopP99 = p99 (hops.microseconds), apartP99 = p99 (apart.microseconds);

    printFigures ("bare socket hop (65 bytes)", hops.microseconds, 1000);
    std::printf ("  read on the writer's processor in %.1f %% of hops\n",
                 hops.microseconds.empty() ? 0.0 : 100.0 * hops.readOnWritersProcessor / (double) hops.microseconds.size());

    if (twoProcessors)
        printFigures ("bare hop, 2 processors", apart.microseconds, 1000);

    printFigures ("edit to unit (3 ms apart)", edits, 1000);
    std::printf ("edit p99 over bare hop p99    %.1f x (target < 4 x)\n", hopP99 > 0.0 ? editP99 / hopP99 : 0.0);

    if (twoProcessors)
        std::printf ("edit p99 over 2-processor hop %.1f x (the floor the edit meets)\n", apartP99 > 0.0 ? editP99 / apartP99 : 0.0);

    printFigures ("unit to mirror", incoming, 100);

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
