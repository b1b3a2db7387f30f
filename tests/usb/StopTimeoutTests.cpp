#include "LinkFixture.h"

#include "device/KeptControllers.h"
#include "device/ThreadStops.h"
#include "usb/ReportCodec.h"
#include "usb/UnitDiscovery.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"
#include "usb/hid/HidDevice.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
    /** What the test sees of its unit; outlives every handle on it. */
    struct UnitState
    {
        std::atomic<bool> holdNextWrite { false };
        std::atomic<bool> writeHeld { false };
        std::atomic<bool> letGo { false };
        std::atomic<bool> closedWhileWriteHeld { false };
        std::atomic<int> writesAfterLetGo { 0 };
        std::atomic<int> openHandles { 0 };
    };

    /** A unit whose next write can be held until the test lets it go: a write stuck in the driver.
        The hold is a futex wait, which a thread cancellation does not interrupt. */
    class HoldingDevice final : public hid::Device
    {
    public:
        explicit HoldingDevice (std::shared_ptr<UnitState> s) : state (std::move (s)) { ++state->openHandles; }

        ~HoldingDevice() override
        {
            if (holding && state->writeHeld.load())
                state->closedWhileWriteHeld = true;

            --state->openHandles;
        }

        bool write (const hid::ReportBuffer&) override
        {
            const auto s = state; // kept even if this handle is deleted while the write is held

            if (s->letGo.load())
                ++s->writesAfterLetGo;

            if (s->holdNextWrite.exchange (false))
            {
                holding = true;
                s->writeHeld = true;
                s->letGo.wait (false);
                s->writeHeld = false;
            }

            return true;
        }

        hid::ReadResult read (hid::ReportBuffer&, int timeoutMs) override
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (juce::jmin (timeoutMs, 5)));
            return hid::ReadResult::timeout;
        }

        std::string getSerial() const override { return "HOLD-1"; }
        std::string getName() const override { return "HOLD-1"; }

    private:
        std::shared_ptr<UnitState> state;
        bool holding = false;
    };

    class HoldingBackend final : public hid::TestBackend
    {
    public:
        std::vector<hid::InterfaceInfo> enumerate() override { return { LinkFixture::krInterface ("HOLD-1", "hold") }; }

        std::unique_ptr<hid::Device> open (const std::string&) override { return std::make_unique<HoldingDevice> (state); }

        std::shared_ptr<UnitState> state = std::make_shared<UnitState>();
    };

    /** The link fixture's controller and waits, over the unit above, with the writer's own passes. */
    class StopTimeoutTest : public LinkFixture
    {
    protected:
        void SetUp() override { hid::setTestBackend (&backend); }

        void TearDown() override
        {
            LinkFixture::TearDown();
            hid::setTestBackend (nullptr);
        }

        /** The watchdog opens the link to the unit (a Vanta), and the handshake goes out. */
        static bool linkHoldingUnit (MainTraitement& controller)
        {
            controller.selectUnit ("HOLD-1", 3, "unit", "hold");
            restart (controller);
            auto* writer = findUsbWriteThread();
            return writer != nullptr && writer->connected && findUsbReadThread()->connected
                   && eventually ([writer] { return ! writer->hasPendingRequests(); });
        }

        HoldingBackend backend;
    };
}

// A writer stuck in a write past its stop wait must not have its object (and the
// open device) deleted under it, nor the controller it may still read; once the
// write returns it sends nothing more to the unit and ends.
TEST_F (StopTimeoutTest, AWriterStuckPastItsStopIsKeptAndWritesNothingMore)
{
    struct Case { bool holdWrite; bool controllerKept; };
    const Case cases[] = { { false, false }, { true, true } };
    juce::WeakReference<MainTraitement> keptController;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.holdWrite ? "write held" : "write returns");
        backend.state = std::make_shared<UnitState>();
        auto unit = backend.state;
        auto& controller = buildController();
        ASSERT_TRUE (linkHoldingUnit (controller));

        if (c.holdWrite)
        {
            unit->holdNextWrite = true;
            const uint8_t first[] = { ReportCodec::Command::requestState1 };
            const uint8_t second[] = { ReportCodec::Command::requestState2 };
            findUsbWriteThread()->sendMessage (1, first);
            findUsbWriteThread()->sendMessage (1, second);
            ASSERT_TRUE (eventually ([&] { return unit->writeHeld.load(); }));
        }

        const juce::WeakReference<MainTraitement> controllerRef (&controller);
        deleteMainTraitement();

        EXPECT_EQ (MainTraitement::getInstance(), nullptr);
        EXPECT_FALSE (unit->closedWhileWriteHeld.load());
        EXPECT_EQ (ThreadStops::releasedThreadsRunning(), c.holdWrite);
        EXPECT_EQ (controllerRef.get() != nullptr, c.controllerKept);
        keptController = controllerRef;

        unit->letGo = true;
        unit->letGo.notify_all();

        ASSERT_TRUE (eventually ([] { return ! ThreadStops::releasedThreadsRunning(); }, 5000));
        EXPECT_EQ (unit->writesAfterLetGo.load(), 0);
        EXPECT_EQ (unit->openHandles.load(), 0);
        clearQuittingForTests();
    }

    // Once the thread has ended, the next controller frees the one kept for it.
    ASSERT_NE (keptController.get(), nullptr);
    buildController();
    EXPECT_EQ (keptController.get(), nullptr);
}

// The program's end while a unit's writer is stuck past its stop (a link being opened): the
// exit waits for what still runs and then frees the controller kept for it; a thread still
// stuck after the wait keeps its controller, never freed under it, and the exit says so, last
// in the log, for the process to end without its static destructors.
TEST_F (StopTimeoutTest, TheExitWaitsForAStuckWriterAndThenFreesTheControllerKeptForIt)
{
    struct Case { const char* name; bool returnsDuringTheWait; int exitWaitMs; };
    const Case cases[] = {
        { "the write returns during the exit's wait", true, 8000 },
        { "the write is still held after the wait", false, 200 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        backend.state = std::make_shared<UnitState>();
        auto unit = backend.state;
        auto& controller = buildController();
        ASSERT_TRUE (linkHoldingUnit (controller));

        unit->holdNextWrite = true;
        const uint8_t request[] = { ReportCodec::Command::requestState1 };
        findUsbWriteThread()->sendMessage (1, request);
        ASSERT_TRUE (eventually ([&] { return unit->writeHeld.load(); }));

        const auto letGo = [unit]
        {
            unit->letGo = true;
            unit->letGo.notify_all();
        };

        // The write returns only once its stop has given up on the writer and released it.
        std::thread driver;

        if (c.returnsDuringTheWait)
            driver = std::thread ([letGo]
            {
                for (int i = 0; i < 1000 && ! ThreadStops::releasedThreadsRunning(); ++i)
                    std::this_thread::sleep_for (std::chrono::milliseconds (10));

                std::this_thread::sleep_for (std::chrono::milliseconds (100));
                letGo();
            });

        const juce::WeakReference<MainTraitement> controllerRef (&controller);
        const bool everythingEnded = deleteMainTraitementAtExit (c.exitWaitMs);

        if (driver.joinable())
            driver.join();

        EXPECT_EQ (everythingEnded, c.returnsDuringTheWait);
        const auto logLines = juce::StringArray::fromLines (programFolder().getChildFile ("RemoteKR404LogFile.txt").loadFileAsString().trimEnd());
        EXPECT_EQ (logLines[logLines.size() - 1] == "The exit waited 200 ms for a thread that is still running: the program ends without it",
                   ! c.returnsDuringTheWait) << logLines[logLines.size() - 1];
        EXPECT_EQ (MainTraitement::getInstance(), nullptr);
        EXPECT_FALSE (unit->closedWhileWriteHeld.load());
        EXPECT_EQ (controllerRef.get() == nullptr, c.returnsDuringTheWait);
        EXPECT_EQ (countKeptControllers(), c.returnsDuringTheWait ? 0 : 1);

        // Whatever was left ends and goes: nothing more reaches the unit, no handle stays open.
        letGo();
        deleteKeptControllers (5000);
        EXPECT_EQ (countKeptControllers(), 0);
        EXPECT_EQ (controllerRef.get(), nullptr);
        EXPECT_EQ (unit->writesAfterLetGo.load(), 0);
        EXPECT_EQ (unit->openHandles.load(), 0);
        clearQuittingForTests();
    }
}
