/*
 * Runs the reading side of the USB link: once go is set and the controller knows a unit, it opens
 * the device and passes each report that arrives to handleReport. A link ends in one of two ways:
 * reopen alone makes the outer loop open the device again at once, while giveUpLink also clears go
 * and asks the controller to reconnect. The reader has its own device, separate from the writer's,
 * and the writer opens its own only while this thread is connected.
 */
#include "usb/LinuxUSBThreadR.h"

#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "device/VKActionBroadcaster.h"
#include "usb/LinkClock.h"
#include "usb/UnitDiscovery.h"

namespace
{
    constexpr int startPauseMs = 100;
    constexpr int notAllowedPauseMs = 10;
    constexpr int noUnitPauseMs = 100;
    constexpr int openFailedPauseMs = 100;
    constexpr int otherModelPauseMs = 5;
    constexpr int failurePauseMs = 10;
    constexpr int silenceLimitMs = 5000;
    // Reads are issued in short slices so that a stop request is seen at once;
    // the silence is still measured over the whole 5000 ms.
    constexpr int readSliceMs = 100;

    juce::int64 nowMs() { return LinkClock::nowMs(); }
}

LinuxUSBThreadR::~LinuxUSBThreadR()
{
    signalThreadShouldExit();
    stopThread (5000);
}

bool LinuxUSBThreadR::keepRunning() const
{
    return ! stopFlag && ! threadShouldExit() && ! isQuitting();
}

void LinuxUSBThreadR::noteUnitGone()
{
    // A read that ends is an unplugged unit: nothing more will come, however long the silence.
    // A reader already replaced speaks for a unit the controller has left.
    if (auto* controller = MainTraitement::getInstance(); controller != nullptr && findUsbReadThread() == this)
        controller->noteUnitGone();
}

// Clearing go is what makes this more than a reopen: run() closes the device and then idles in its
// outer loop until go is set again. A null message gives up the link without a broadcast.
void LinuxUSBThreadR::giveUpLink (const char* message)
{
    wait (failurePauseMs);

    if (message != nullptr)
        broadcastAction (message);

    if (auto* controller = MainTraitement::getInstance())
        controller->mReconnectRequested = 1;

    reopen = true;
    go = false;
}

void LinuxUSBThreadR::run()
{
    if (isQuitting() || threadShouldExit())
        return;

    operationFinished = true;
    stopFlag = false;
    wait (startPauseMs);

    while (keepRunning())
    {
        reopen = false;
        auto* controller = MainTraitement::getInstance();

        if (! go)
        {
            wait (notAllowedPauseMs);
            continue;
        }

        if (controller == nullptr || controller->getSerial().isEmpty() || controller->mProductType.load() == 0)
        {
            wait (noUnitPauseMs);
            continue;
        }

        auto device = UnitDiscovery::openUnit (controller->getSerial());

        if (device == nullptr)
        {
            setConnected (false);
            wait (openFailedPauseMs);
            continue;
        }

        beginLink (controller->mProductType.load());

        while (keepRunning() && ! reopen)
        {
            if (findUsbReadThread() != this)
            {
                stopFlag = true;
                break;
            }

            // Read anew for each report, so a change of model is followed without reopening the
            // device.
            const int productType = controller->mProductType.load();

            // The device stays open for a model of no known family, but nothing is read from it.
            if (ReportCodec::familyOf (productType) == ReportCodec::Family::none)
                wait (otherModelPauseMs);
            else
                readOne (*device, productType);
        }

        setConnected (false);
        device.reset();
    }
}

void LinuxUSBThreadR::readOne (hid::Device& device, int productType)
{
    auto* controller = MainTraitement::getInstance();
    const auto family = ReportCodec::familyOf (productType);
    const auto started = nowMs();
    ReportCodec::Report report {};

    while (keepRunning() && ! reopen)
    {
        switch (device.read (report, readSliceMs))
        {
            case hid::ReadResult::data:
                // Told to leave meanwhile: the controller may be clearing what the unit said.
                if (keepRunning() && ! reopen)
                    handleReport (report);

                // Returning after one report lets run() check that this reader is still the
                // current one, and starts the silence count afresh on the next call.
                return;

            case hid::ReadResult::deviceGone:
                noteUnitGone();
                giveUpLink ("1167");
                // An unplugged unit ends the thread itself, whereas a failed read leaves it alive,
                // waiting for go.
                stopFlag = true;
                return;

            case hid::ReadResult::failure:
                noteUnitGone();
                giveUpLink (nullptr);
                return;

            case hid::ReadResult::timeout:
                break;
        }

        if (nowMs() - started < silenceLimitMs)
            continue;

        // Two periods must both reach 5000 ms: the time spent in this call and the age of the last
        // message time. If the call began at 0 and that time was set at 2000, then at 5000 the age
        // is only 3000, so the link is kept and a new period begins.
        const bool silentTooLong = nowMs() - controller->mLastMessageTime.load() >= silenceLimitMs;

        if (family == ReportCodec::Family::kr404)
        {
            if (controller->mLinkMode.load() == 1)
                reopen = true; // update mode or no device information yet: close and open again
            else if (silentTooLong)
                giveUpLink ("UsbTimeOut");
        }
        else if (controller->mLinkMode.load() == 2 && silentTooLong)
        {
            giveUpLink ("UsbTimeOut");
        }

        return;
    }
}
