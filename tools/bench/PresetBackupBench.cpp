// Prints the figures of the preset backup and check against a simulated Vanta:
// each one's time for 100 slots as a ratio to its 10 ms pauses alone, and the
// longest stall of the message thread while it runs.

#include "SimUnitServer.h"
#include "device/MainTraitement.h"
#include "support/LinkSteps.h"
#include "device/PresetBackupJob.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace
{
    using Clock = std::chrono::steady_clock;
    constexpr int slots = 100;
    // The floor that each elapsed time is divided by. With pauses of 10 ms it is 100 * 10 = 1000
    // ms, so a run of 1300 ms prints a ratio of 1.30.
    constexpr double pausesAloneMs = slots * PresetBackupJob::pauseMs;

    double milliseconds (Clock::duration d) { return std::chrono::duration<double, std::milli> (d).count(); }

    /** Ticks every millisecond on the message thread; the longest gap between two
        ticks, less the period, is the longest the thread was kept from its events. */
    class StallProbe : private juce::Timer
    {
    public:
        void begin()
        {
            // Both are reset before the timer starts, so a gap from an earlier measurement or from
            // the time between two measurements is not counted.
            longest = 0.0;
            last = Clock::now();
            startTimer (1);
        }

        double end()
        {
            stopTimer();
            return longest;
        }

    private:
        void timerCallback() override
        {
            const auto now = Clock::now();
            // The timer period is taken off, so two ticks 25 ms apart count as a stall of 24 ms.
            // As longest starts at 0, a tick that comes early cannot make the result negative.
            longest = std::max (longest, milliseconds (now - last) - 1.0);
            last = now;
        }

        Clock::time_point last;
        double longest = 0.0;
    };

    /** Runs the controller's asynchronous task to its end on this message thread. */
    bool runTask (MainTraitement& c, int task, int timeoutMs)
    {
        // One deadline covers both waits below, the one for the task to begin and the one for it
        // to end.
        const auto end = Clock::now() + std::chrono::milliseconds (timeoutMs);
        // The state is put back to idle before the request. Without this the done left by the
        // backup would end both loops at once when the check is asked for.
        c.mBackupState = (int) PresetBackupJob::State::idle;
        c.requestAsyncTask (task);

        // The wait runs the message loop instead of sleeping, because the probe's timer ticks on
        // this thread too.
        while (c.mBackupState.load() == (int) PresetBackupJob::State::idle && Clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        while (c.mBackupState.load() == (int) PresetBackupJob::State::running)
        {
            if (Clock::now() > end)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        // A task that never left idle passes the second loop untouched and gives false here, as
        // does one that ended in another state than done.
        return c.mBackupState.load() == (int) PresetBackupJob::State::done;
    }

    void printFigures (const char* label, double elapsedMs, double stallMs)
    {
        std::printf ("%-16s %7.1f ms  ratio to pauses %.2f (target <= 1.5)  longest stall %5.1f ms (target < 20)\n",
                     label, elapsedMs, elapsedMs / pausesAloneMs, stallMs);
    }
}

int main()
{
    // A writable array, since mkdtemp puts the folder's real name over the X characters in place.
    char folderPattern[] = "/tmp/corvane-preset-bench-XXXXXX";

    if (mkdtemp (folderPattern) == nullptr)
        return 1;

    const std::string folder = folderPattern;
    ::setenv ("CORVANE_DATA_DIR", folder.c_str(), 1);
    // Binds the message manager to this thread before anything runs the dispatch loop or starts a
    // timer here.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    SimUnitModel::Settings settings;
    settings.model = SimUnitModel::Model::vanta;
    SimUnitServer unit (settings, folder + "/unit.sock");

    if (! unit.start())
        return 1;

    ::setenv ("CORVANE_HID_SOCKET", unit.getSocketPath().c_str(), 1);
    auto* controller = createMainTraitement();
    controller->selectUnit (unit.getSerial(), 3, "bench", unit.getSocketPath());
    // The watchdog's tick is called directly instead of being waited for, and the link steps are
    // then run until they settle.
    controller->timerCallback (MainTraitement::watchdogTimerId);
    runLinkStepsUntilSettled (*controller, 10000);

    const auto linkEnd = Clock::now() + std::chrono::seconds (10);

    // This thread only sleeps in the loop, so the count has to be raised by another thread. After
    // 10 s the bench gives up with exit code 1.
    while (controller->mPresetNamesReceived.load() == 0)
    {
        if (Clock::now() > linkEnd)
        {
            std::fprintf (stderr, "the simulated unit did not link\n");
            return 1;
        }

        juce::Thread::sleep (5);
    }

    juce::Thread::sleep (500); // the lists settle

    StallProbe probe;
    int status = 0;

    // A second without work gives the baseline: the stalls printed further down contain this
    // jitter as well.
    probe.begin();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
    std::printf ("%-16s longest stall %5.1f ms over 1 s with nothing to do (the probe's own jitter)\n", "idle", probe.end());

    probe.begin();
    auto start = Clock::now();
    const bool backedUp = runTask (*controller, 1, 30000);
    printFigures ("backup", milliseconds (Clock::now() - start), probe.end());

    probe.begin();
    start = Clock::now();
    const bool checked = runTask (*controller, 2, 30000);
    printFigures ("check (stepped)", milliseconds (Clock::now() - start), probe.end());

    // The direct call holds this thread until it returns. The probe could not tick meanwhile, so
    // only the time is printed.
    start = Clock::now();
    const bool checkedAgain = controller->verifyDevicePresets (slots, 0);
    std::printf ("%-16s %7.1f ms  ratio to pauses %.2f (synchronous for its callers)\n",
                 "check (direct)", milliseconds (Clock::now() - start), milliseconds (Clock::now() - start) / pausesAloneMs);

    // The figures above are printed even when a run failed; the failure shows on stderr and in the
    // exit code.
    if (! backedUp || ! checked || ! checkedAgain)
    {
        std::fprintf (stderr, "backup %d, check %d, direct check %d\n", backedUp, checked, checkedAgain);
        status = 1;
    }

    // The controller goes while the unit still runs, and the message manager only after the
    // objects JUCE deletes at shutdown. The folder is last, as it holds the unit's socket.
    deleteMainTraitement();
    unit.stop();
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    juce::File (folder).deleteRecursively();
    return status;
}
