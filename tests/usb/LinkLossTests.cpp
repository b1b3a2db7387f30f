// The link as the unit goes and comes: a read that ends is a lost unit at once, a unit
// that is only silent is not; restarts go on in steps on the link-step timer, free the
// threads they replace, and clear what the threads of a unit left still wrote.
#include "LinkFixture.h"

#include "device/ThreadStops.h"
#include "support/RunUntil.h"
#include "usb/LinkClock.h"
#include "usb/MirrorAccess.h"
#include "usb/ReportCodec.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
    using Model = SimUnitModel::Model;

    juce::int64 nowMs() { return LinkClock::nowMs(); }

    constexpr juce::int64 lostWindowStartMs = 2000;

    class LinkLossTest : public LinkFixture
    {
    protected:
        static bool linked (const MainTraitement& controller)
        {
            return usbLinkConnected() && controller.mDeviceInfoReceived.load() != 0
                   && controller.mPresetNamesReceived.load() != 0;
        }

        /** How long ago the watchdog last saw the link up: past 2000 ms the unit counts as lost. */
        static juce::int64 sinceSeen (const MainTraitement& controller) { return nowMs() - controller.mLastSeenTime.load(); }
    };

    /** A unit whose reads fail (an error from the HID layer, the unit still listed) once told to. */
    struct FailingUnit
    {
        std::atomic<bool> failReads { false };
    };

    class FailingDevice final : public hid::Device
    {
    public:
        explicit FailingDevice (std::shared_ptr<FailingUnit> u) : unit (std::move (u)) {}

        bool write (const hid::ReportBuffer&) override { return true; }

        hid::ReadResult read (hid::ReportBuffer& report, int timeoutMs) override
        {
            if (unit->failReads.load())
                return hid::ReadResult::failure;

            // Something every slice, as a unit that plays: the silence rule never acts.
            std::this_thread::sleep_for (std::chrono::milliseconds (juce::jmin (timeoutMs, 20)));
            ReportCodec::encodeHeartbeat (report);
            return hid::ReadResult::data;
        }

        std::string getSerial() const override { return "FAIL-1"; }
        std::string getName() const override { return "FAIL-1"; }

    private:
        std::shared_ptr<FailingUnit> unit;
    };

    class FailingBackend final : public hid::TestBackend
    {
    public:
        std::vector<hid::InterfaceInfo> enumerate() override { return { LinkFixture::krInterface ("FAIL-1", "fail") }; }

        std::unique_ptr<hid::Device> open (const std::string&) override { return std::make_unique<FailingDevice> (unit); }

        std::shared_ptr<FailingUnit> unit = std::make_shared<FailingUnit>();
    };
}

// The program's own timers run here, as in the program.
TEST_F (LinkLossTest, AClosedSocketIsALostUnitAtOnceASilentUnitIsNot)
{
    struct Case { const char* label; bool closeSocket; };
    const Case cases[] = { { "socket closed", true }, { "silent, still plugged", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        USBThread::setManualPassesForTests (false);
        auto& unit = addUnit (settingsFor (Model::kr404));
        unit.setHeartbeatPeriodMs (1000); // a unit that plays: the silence rule stays quiet
        auto& controller = buildController();
        controller.start();
        ASSERT_TRUE (runUntil ([&] { return linked (controller); }, 8000));
        ASSERT_TRUE (runUntil ([&] { return sinceSeen (controller) < 600; }, 2000));

        if (c.closeSocket)
            unit.vanish();
        else
            unit.setSilent (true);

        // Lost at once: the shell's "Waiting for connection..." needs no more than this, and
        // the watchdog stands where two seconds of a dropped link would have put it.
        const bool lost = runUntil ([&] { return controller.mDeviceInfoReceived.load() == 0 && sinceSeen (controller) > lostWindowStartMs; },
                                    1500);
        EXPECT_EQ (lost, c.closeSocket);

        if (c.closeSocket)
        {
            ASSERT_TRUE (runUntil ([&] { return controller.mProductType.load() == 0; }, 9000));
            EXPECT_EQ (controller.mDeviceCount.load(), 0);
            ASSERT_TRUE (unit.reappear());
        }
        else
        {
            // Present but silent: the 5000 ms silence rule acts, and not before.
            EXPECT_NE (controller.mDeviceInfoReceived.load(), 0);
            unit.setSilent (false);
        }

        EXPECT_TRUE (runUntil ([&] { return linked (controller) && controller.mProductType.load() == 1; }, 10000));

        destroyController();
        units.clear();
    }
}

TEST_F (LinkLossTest, AnErrorFromTheHidLayerIsALostUnitToo)
{
    FailingBackend backend;
    hid::setTestBackend (&backend);
    auto& controller = buildController();
    controller.selectUnit ("FAIL-1", 1, "unit", "fail");
    restart (controller);
    ASSERT_TRUE (usbLinkConnected());
    controller.timerCallback (MainTraitement::watchdogTimerId);
    EXPECT_LT (sinceSeen (controller), lostWindowStartMs);

    ASSERT_TRUE (eventually ([&] { return controller.mDeviceInfoReceived.load() != 0; }));
    backend.unit->failReads = true;
    EXPECT_TRUE (eventually ([&] { return controller.mDeviceInfoReceived.load() == 0; }));
    controller.timerCallback (MainTraitement::watchdogTimerId);
    EXPECT_GT (sinceSeen (controller), lostWindowStartMs);

    // The retry with the same serial is under way or asked for.
    EXPECT_TRUE (controller.isLinkRestarting() || controller.mReconnectRequested.load() != 0);
    EXPECT_EQ (controller.getSerial(), "FAIL-1");
    destroyController();
    hid::setTestBackend (nullptr);
}

TEST_F (LinkLossTest, ARestartGoesOnInStepsWhileTheWatchdogWaitsForIt)
{
    auto& controller = buildController();
    controller.selectUnit ("GONE-1", 1, "unit", "/nowhere");

    // The tick returns while the new threads are still trying to open a unit that is not there.
    controller.timerCallback (MainTraitement::watchdogTimerId);
    ASSERT_TRUE (controller.isLinkRestarting());
    EXPECT_FALSE (usbLinkConnected());

    // No second restart overlaps the first: a request meanwhile waits for it to end.
    controller.mReconnectRequested = 1;
    controller.timerCallback (MainTraitement::watchdogTimerId);
    EXPECT_EQ (controller.mReconnectRequested.load(), 1);

    // Past the connection wait it gives up; the next tick tries again.
    EXPECT_TRUE (runLinkStepsUntilSettled (controller, 6000));
    EXPECT_FALSE (usbLinkConnected());
    controller.timerCallback (MainTraitement::watchdogTimerId);
    EXPECT_TRUE (controller.isLinkRestarting());
    EXPECT_EQ (controller.mReconnectRequested.load(), 0);
}

// A unit that is present but silent is restarted every few seconds: each restart must
// free the writer and reader it replaces, not keep them to the end.
TEST_F (LinkLossTest, RestartsFreeTheThreadsTheyReplace)
{
    auto& controller = buildController();
    auto& unit = addUnit (settingsFor (Model::vanta));
    ASSERT_TRUE (link (controller, unit, 3));

    for (int restartCount = 1; restartCount <= 5; ++restartCount)
    {
        controller.mReconnectRequested = 1;
        restart (controller);
        ASSERT_TRUE (usbLinkConnected()) << restartCount;
        EXPECT_EQ (countRetiredUsbReadThreads() + countRetiredUsbWriteThreads(), 0) << restartCount;
    }

    EXPECT_FALSE (ThreadStops::releasedThreadsRunning());
}

// Another unit is taken while the link to the first is up: whatever the first unit's reader
// still handles before it has left is cleared before the new link opens.
TEST_F (LinkLossTest, WhatTheLeftUnitsReaderStillWroteIsClearedBeforeTheNewLink)
{
    auto& controller = buildController();
    auto& unit = addUnit (settingsFor (Model::kr404));
    ASSERT_TRUE (link (controller, unit, 1));
    auto* oldReader = findUsbReadThread();

    controller.selectUnit ("GONE-6", 6, "other", "/nowhere");
    EXPECT_EQ (controller.getSerial(), "GONE-6");

    ReportCodec::Report parameter {}, identity {};
    ReportCodec::encodeUnitParameter (parameter, 7, 2);
    ReportCodec::DeviceInfo info;
    info.linkMode = 2;
    info.version = { 1, 0, 3, 20 };
    info.model = 1;
    ReportCodec::encodeDeviceInfo (identity, info);
    oldReader->handleReport (parameter);
    oldReader->handleReport (identity);
    ASSERT_EQ (MirrorAccess::value (7), 2);
    ASSERT_EQ (controller.mProductType.load(), 1);

    restart (controller);
    EXPECT_EQ (MirrorAccess::value (7), -1);
    EXPECT_EQ (controller.mProductType.load(), 6);
    EXPECT_EQ (controller.mFirmwareVersion[2].load(), 255);
    EXPECT_EQ (controller.getSerial(), "GONE-6");
}
