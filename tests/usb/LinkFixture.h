#pragma once

#include "support/ControllerFixture.h"
#include "support/LinkSteps.h"
#include "support/TestTimeScale.h"
#include "support/UnitSockets.h"

#include "SimUnitServer.h"
#include "usb/TransferEvents.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"
#include "usb/UnitDiscovery.h"
#include "usb/hid/HidDevice.h"

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

/** A controller and simulated units behind sockets; the link is opened by
    the watchdog's restart, and the writer's passes are run by the test. */
class LinkFixture : public ControllerFixture
{
protected:
    /** The program gives up a link that has been silent for 5 s, which a step of a test can
        take without traffic on a loaded machine or under a sanitizer: the unit beats often
        enough to keep it, as a real unit's meters do. */
    static constexpr int heartbeatPeriodMs = 2500;

    void SetUp() override
    {
        USBThread::setManualPassesForTests (true);
        UnitSockets::publish (dataDir.getFolder());
    }

    void TearDown() override
    {
        destroyController();
        units.clear();
        ::unsetenv ("CORVANE_HID_SOCKET");
        USBThread::setManualPassesForTests (false);
    }

    SimUnitServer& addUnit (SimUnitModel::Settings settings)
    {
        EXPECT_LT (units.size(), (size_t) UnitSockets::maxUnits);
        const auto path = UnitSockets::path (dataDir.getFolder(), (int) units.size()).getFullPathName();
        units.push_back (std::make_unique<SimUnitServer> (settings, path.toStdString()));
        auto& unit = *units.back();
        unit.setHeartbeatPeriodMs (heartbeatPeriodMs);
        EXPECT_TRUE (unit.start());
        return unit;
    }

    static SimUnitModel::Settings settingsFor (SimUnitModel::Model model, int linkMode = 2, int major = 3, int minor = 11)
    {
        SimUnitModel::Settings s;
        s.model = model;
        s.linkMode = linkMode;
        s.firmwareMajor = major;
        s.firmwareMinor = minor;
        return s;
    }

    /** Takes the unit and lets the watchdog open the link; true once both threads are connected. */
    bool link (MainTraitement& controller, SimUnitServer& unit, int productType)
    {
        controller.selectUnit (unit.getSerial(), productType, "unit", unit.getSocketPath());
        restart (controller);
        auto* reader = findUsbReadThread();
        auto* writer = findUsbWriteThread();
        return reader != nullptr && writer != nullptr && reader->connected && writer->connected;
    }

    /** The watchdog's tick, and the restart it starts carried to its end as the link-step timer would. */
    static void restart (MainTraitement& controller)
    {
        controller.timerCallback (MainTraitement::watchdogTimerId);
        EXPECT_TRUE (runLinkStepsUntilSettled (controller, 10000));
    }

    static void pass() { findUsbWriteThread()->runPass(); }

    /** A unit of that model, taking reports as they come (no frame pacing), linked and settled. */
    SimUnitServer& linkedUnpacedUnit (SimUnitModel::Model model, int productType)
    {
        TransferEvents::clear();
        auto& controller = buildController();
        auto& unit = addUnit (settingsFor (model));
        unit.setFramePeriodMicroseconds (0);
        EXPECT_TRUE (link (controller, unit, productType));

        for (int i = 0; i < 50; ++i)
        {
            pass();
            juce::Thread::sleep (2);
        }

        return unit;
    }

    /** Passes until the writer's last transfer has ended, and how. */
    static USBThread::TransferEnd finishTransfer (int timeoutMs = 30000)
    {
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        auto* writer = findUsbWriteThread();
        const int id = writer->getLastTransferId();

        while (juce::Time::getMillisecondCounter() < until)
        {
            if (auto ended = TransferEvents::find (id))
                return ended->end;

            writer->runPass();
        }

        return USBThread::TransferEnd::none;
    }

    /** Waits for what a test checks; the time-out only tells a stalled link from a slow one,
        and a loaded machine can be slow. */
    template <typename Condition>
    static bool eventually (Condition condition, int timeoutMs = 20000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) TestTimeScale::ms (timeoutMs);

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::Thread::sleep (1);
        }

        return true;
    }

    /** The unit has received exactly these messages, compared over each one's own length. */
    static void expectReceived (const SimUnitServer& unit, std::initializer_list<std::vector<int>> expected)
    {
        const auto log = settledLog (unit, expected.size());
        ASSERT_EQ (log.size(), expected.size()) << describe (log);
        size_t i = 0;

        for (const auto& message : expected)
        {
            for (size_t k = 0; k < message.size(); ++k)
                EXPECT_EQ ((int) log[i][k + 1], message[k]) << "report " << i << " byte " << k + 1 << "\n" << describe (log);

            ++i;
        }
    }

public:
    /** How a test's own HID layer lists its one KR-404. */
    static hid::InterfaceInfo krInterface (const char* serial, const char* path)
    {
        hid::InterfaceInfo info;
        info.vendorId = UnitDiscovery::vendorId;
        info.productId = UnitDiscovery::productId;
        info.manufacturer = "Veldmark";
        info.product = "Corvane KR-404";
        info.serial = serial;
        info.path = path;
        return info;
    }

    /** The unit's log once it holds at least count reports and nothing more arrives for a moment. */
    static std::vector<ReportCodec::Report> settledLog (const SimUnitServer& unit, size_t count)
    {
        constexpr int quietMs = 30;
        eventually ([&] { return unit.receivedReports().size() >= count; });
        auto log = unit.receivedReports();

        for (;;)
        {
            juce::Thread::sleep (quietMs);
            auto later = unit.receivedReports();

            if (later.size() == log.size())
                return log;

            log = std::move (later);
        }
    }

    /** The parameter reports the unit received since its log was last cleared, as (number,
        value), once at least atLeast of them reached it (the writer thread sends them when it
        next runs) and nothing more arrives for a moment. */
    static std::vector<std::pair<int, int>> parametersReceived (const SimUnitServer& unit, size_t atLeast)
    {
        const auto parametersIn = [] (const std::vector<ReportCodec::Report>& log)
        {
            std::vector<std::pair<int, int>> sent;

            for (const auto& r : log)
                if (ReportCodec::messageType (r) == ReportCodec::Type::parameter)
                    sent.emplace_back (r[2], r[3]);

            return sent;
        };

        eventually ([&] { pass(); return parametersIn (unit.receivedReports()).size() >= atLeast; });
        pass();
        return parametersIn (settledLog (unit, 0));
    }

    static std::string describe (const std::vector<ReportCodec::Report>& log)
    {
        std::string text;

        for (const auto& r : log)
        {
            for (int k = 1; k < 8; ++k)
                text += juce::String::toHexString ((int) r[(size_t) k]).paddedLeft ('0', 2).toStdString() + " ";

            text += "\n";
        }

        return text;
    }

protected:
    std::vector<std::unique_ptr<SimUnitServer>> units;
};
