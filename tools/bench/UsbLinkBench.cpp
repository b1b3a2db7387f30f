// Prints the USB link's figures against the simulated unit: edit latency
// (parameter setter to the report reaching the unit), unit to mirror (a unit
// report sent to the mirror holding it), and the CPU of a linked, idle link.

#include "SimUnitServer.h"
#include "ThreadTicks.h"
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

    /** CPU ticks of every thread of this process except the simulated unit's. */
    long programTicks()
    {
        return threadTicks ([] (const std::string& name) { return name != "simunit"; });
    }

    bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = Clock::now() + std::chrono::milliseconds (timeoutMs);

        while (! condition())
            if (Clock::now() > end)
                return false;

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

    printFigures ("edit to unit (3 ms apart)", edits, 2000);
    printFigures ("unit to mirror", incoming, 1000);

    controller->start();
    const long ticksPerSecond = sysconf (_SC_CLK_TCK);
    const long before = programTicks();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (idleSeconds * 1000);
    const long used = programTicks() - before;
    std::printf ("linked and idle CPU          %.2f %% of one core over %d s (target < 3 %%)\n",
                 100.0 * (double) used / (double) (ticksPerSecond * idleSeconds), idleSeconds);

    deleteMainTraitement();
    unit.stop();
    juce::MessageManager::deleteInstance();
    juce::File (folder).deleteRecursively();
    return 0;
}
