// Prints the transfer figures against the simulated unit taking one report per
// 1 ms frame: the time of a whole cabinet transfer over the unit's own pace (its
// frames times 1 ms) for the KR-404 full image and the Vanta full image, the
// program's CPU while transferring, and how late a 10 ms message-thread timer runs.

#include "SimUnitServer.h"
#include "ProcessTicks.h"
#include "device/MainTraitement.h"
#include "support/LinkSteps.h"
#include "usb/TransferEvents.h"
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
#include <functional>
#include <string>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    /** CPU ticks of the USB link's threads. */
    long linkTicks()
    {
        // A match at position 0 makes this a prefix test, so a numbered or suffixed thread name
        // counts too, while a name holding the text further on does not.
        return threadTicks ([] (const std::string& name) { return name.rfind ("USB Thread", 0) == 0; });
    }

    /** A 10 ms timer on the message thread that keeps its worst lateness. */
    struct LatenessTimer final : juce::Timer
    {
        // Lateness is the gap between two calls less the 10 ms period, so a gap of 13 ms counts as
        // 3 ms.
        void timerCallback() override
        {
            const auto now = Clock::now();

            // The first call has no predecessor and only stores its time. A call that comes early
            // gives a negative figure, which loses to the 0.0 start value.
            if (last != Clock::time_point {})
                worstLateMs = std::max (worstLateMs, std::chrono::duration<double, std::milli> (now - last).count() - 10.0);

            last = now;
        }

        Clock::time_point last {};
        double worstLateMs = 0.0;
    };

    /** A cabinet image whose sums the unit accepts. */
    std::vector<uint8_t> cabinetImage (size_t size, size_t blockSize, bool halfRate)
    {
        // The vector starts zeroed, so header bytes not set below stay 0 and still count in the
        // header sum.
        std::vector<uint8_t> image (size);

        for (size_t i = 216; i < size; ++i)
            image[i] = (uint8_t) (i * 37 >> 2);

        image[0] = 8;
        image[1] = 216;
        std::copy_n ("BENCH", 5, image.begin() + 2);

        if (halfRate)
            image[64] = 1;

        // Only whole blocks get sums. Both sizes used in main divide evenly after the 216 header
        // bytes: 191488 / 2992 = 64 blocks and 1148160 / 5980 = 192 blocks.
        for (size_t start = 216; start + blockSize <= size; start += blockSize)
        {
            // Two 16-bit sums that wrap: a adds the bytes, b adds each value a takes, so b also
            // depends on byte order. Bytes 1, 2 give a = 3 and b = 1 + 3 = 4.
            uint16_t a = 0, b = 0;

            for (size_t i = 0; i < blockSize - 4; ++i)
            {
                a = (uint16_t) (a + image[start + i]);
                b = (uint16_t) (b + a);
            }

            // The sums replace the block's last four bytes, high byte first. The loop above stops
            // before those bytes, so the sums do not cover themselves.
            auto* sums = image.data() + start + blockSize - 4;
            sums[0] = (uint8_t) (a >> 8); sums[1] = (uint8_t) a; sums[2] = (uint8_t) (b >> 8); sums[3] = (uint8_t) b;
        }

        // The same pair of sums in 8 bits, over all data after the header. It takes in the block
        // sums, so it has to run after the loop that writes them.
        uint8_t a = 0, b = 0, header = 0;

        for (size_t i = 216; i < size; ++i)
        {
            a = (uint8_t) (a + image[i]);
            b = (uint8_t) (b + a);
        }

        image[213] = a;
        image[214] = b;

        // Covers bytes 0 to 214, among them the two data sums at 213 and 214, so it comes last. A
        // later change to any header byte would make byte 215 stale.
        for (size_t i = 0; i < 215; ++i)
            header = (uint8_t) (header + image[i]);

        image[215] = header;
        return image;
    }

    // Links a controller to a fresh simulated unit, runs one transfer and prints three lines of
    // figures. Returns true once they are printed, however the transfer ended; the end is part of
    // the first line.
    bool runOne (const char* label, SimUnitModel::Model model, int productType, size_t size, size_t blockSize, bool halfRate,
                 const std::string& folder, int index)
    {
        SimUnitModel::Settings settings;
        settings.model = model;
        SimUnitServer unit (settings, folder + "/unit" + std::to_string (index) + ".sock");
        // The pace worked out below takes 0.001 s per frame, so the two values have to change
        // together.
        unit.setFramePeriodMicroseconds (1000);

        if (! unit.start())
            return false;

        ::setenv ("CORVANE_HID_SOCKET", unit.getSocketPath().c_str(), 1);
        auto* controller = createMainTraitement();
        controller->selectUnit (unit.getSerial(), productType, "bench", unit.getSocketPath());
        // The watchdog step is called by hand here, not waited for from a running timer.
        controller->timerCallback (MainTraitement::watchdogTimerId);
        runLinkStepsUntilSettled (*controller, 10000);

        const auto linkedBy = Clock::now() + std::chrono::seconds (20);

        // Waits in 10 ms slices of the dispatch loop, not in a sleep, so that messages and timers
        // on this thread keep being served until the names arrive or 20 s pass.
        while (controller->mPresetNamesReceived.load() == 0 && Clock::now() < linkedBy)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        if (controller->mPresetNamesReceived.load() == 0)
        {
            std::fprintf (stderr, "%s: the simulated unit did not link\n", label);
            return false;
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1000); // lists and names settle
        controller->start();

        const auto image = cabinetImage (size, blockSize, halfRate);
        // Drops the reports of the linking phase, so that the frames counted at the end come from
        // after this point.
        unit.clearLog();
        LatenessTimer timer;
        timer.startTimer (10);

        // The tick counts are running totals, so both are read before the transfer and subtracted
        // afterwards. The clock starts before the request, whose own cost is therefore included.
        const long ticksBefore = programTicks();
        const long linkTicksBefore = linkTicks();
        const auto started = Clock::now();
        auto* writer = getUsbWriteThread (false);

        if (! writer->startTransfer (5, image.data(), (int) image.size(), 0, 1, "BENCH"))
        {
            std::fprintf (stderr, "%s: the request was not taken\n", label);
            return false;
        }

        const int id = writer->getLastTransferId();
        std::optional<USBThread::TransferRecord> ended;

        // The program's own message loop runs meanwhile; a timer ends it with the transfer.
        struct EndWatch final : juce::Timer
        {
            std::function<bool()> done;
            void timerCallback() override { if (done()) juce::MessageManager::getInstance()->stopDispatchLoop(); }
        } endWatch;

        // Each check looks the transfer up by its id. After 120 s the loop ends with the record
        // still empty, which is printed as NOT CLOSED.
        endWatch.done = [&] { return (ended = TransferEvents::find (id)).has_value() || Clock::now() - started > std::chrono::seconds (120); };
        // The end is noticed at the next 20 ms check, so the measured time can run over the real
        // end by about that much.
        endWatch.startTimer (20);
        juce::MessageManager::getInstance()->runDispatchLoop();
        endWatch.stopTimer();

        const auto elapsed = std::chrono::duration<double> (Clock::now() - started).count();
        const long ticks = programTicks() - ticksBefore;
        const long linkUsed = linkTicks() - linkTicksBefore;
        timer.stopTimer();

        size_t frames = 0;

        // Byte 1 is the report's type. Reports outside the range from header to end are left out,
        // so other traffic does not lengthen the pace.
        for (const auto& r : unit.receivedReports())
            if (r[1] >= ReportCodec::Type::transferHeader && r[1] <= ReportCodec::Type::transferEnd)
                ++frames;

        // For example, 5000 frames make a pace of 5 s, and a transfer that took 5.1 s prints a
        // ratio of 1.020.
        const double pace = (double) frames * 0.001;
        std::printf ("%-22s %9zu bytes  %6zu frames  %7.2f s over the unit's %6.2f s = %.3f (target <= 1.05)  end %s\n",
                     label, size, frames, elapsed, pace, elapsed / pace,
                     ended.has_value() && ended->end == USBThread::TransferEnd::closed ? "closed" : "NOT CLOSED");
        // Turns ticks into percent of one core: at 100 ticks a second over 10 s the factor is 0.1,
        // so 25 ticks are 2.5 %.
        const double perCore = 100.0 / (double) sysconf (_SC_CLK_TCK) / elapsed;
        std::printf ("%-22s CPU: USB threads %.2f %%, whole program with this benchmark's timers %.2f %% of one core (target < 5 %%)\n",
                     "", (double) linkUsed * perCore, (double) ticks * perCore);
        std::printf ("%-22s 10 ms message-thread timer at most %.1f ms late (target < 20 ms)\n", "", timer.worstLateMs);

        // The controller goes first, while the unit it is linked to is still running.
        deleteMainTraitement();
        unit.stop();
        return true;
    }
}

int main (int argc, char** argv)
{
    // One unit per process: the link's threads are the process's own.
    const std::string which = argc > 1 ? argv[1] : "";

    // Without an argument the program runs itself once per model, one after the other so that they
    // do not share the CPU. The second runs even if the first fails, and the result is 0 only when
    // both return 0.
    if (which.empty())
    {
        const std::string self = argv[0];
        const int vanta = std::system ((self + " vanta").c_str());
        const int kr404 = std::system ((self + " kr404").c_str());
        return vanta == 0 && kr404 == 0 ? 0 : 1;
    }

    // mkdtemp writes the unique name over the X characters, so this has to be a writable array.
    char folderPattern[] = "/tmp/corvane-transfer-bench-XXXXXX";

    if (mkdtemp (folderPattern) == nullptr)
        return 1;

    const std::string folder = folderPattern;
    ::setenv ("CORVANE_DATA_DIR", folder.c_str(), 1);
    // Has to come before runOne, which starts timers and runs the dispatch loop on this thread.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    // Any argument other than "vanta" selects the KR-404. Each size is the 216-byte header plus
    // whole blocks, so a changed size or block length has to keep that relation for all data to be
    // covered by block sums.
    const bool ok = which == "vanta" ? runOne ("Vanta full cabinet", SimUnitModel::Model::vanta, 3, 191704, 2992, true, folder, 0)
                                     : runOne ("KR-404 full cabinet", SimUnitModel::Model::kr404, 1, 1148376, 5980, false, folder, 1);

    juce::MessageManager::deleteInstance();
    juce::File (folder).deleteRecursively();
    return ok ? 0 : 1;
}
