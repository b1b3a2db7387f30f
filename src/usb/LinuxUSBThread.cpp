/*
 * Runs the writing side of the USB link on its own thread. The outer loop waits until writing is
 * enabled, the controller knows a serial and product type, and the reader is connected; it then
 * opens a device and starts the link. The inner loop runs passes until a stop is asked for or
 * linkDown is set, after which the device is dropped and every condition is checked again.
 */
#include "usb/LinuxUSBThread.h"

#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "usb/UnitDiscovery.h"
#include "usb/USBThreadR.h"

namespace
{
    constexpr int startPauseMs = 100;
    constexpr int disabledPauseMs = 10;
    constexpr int noUnitPauseMs = 100;
    constexpr int readerNotReadyPauseMs = 50;
    constexpr int openFailedPauseMs = 100;
    constexpr int passPeriodMs = 1;
    // Every request wakes the thread at once (whatever sets a request flag calls notify), so an
    // idle link need not poll: at 10 ms these empty passes were most of a linked, idle program's CPU.
    constexpr int idlePassPeriodMs = 100;
}

LinuxUSBThread::~LinuxUSBThread()
{
    signalThreadShouldExit();
    stopThread (1000);
}

bool LinuxUSBThread::keepRunning() const
{
    return ! stopFlag && ! threadShouldExit() && ! isQuitting();
}

bool LinuxUSBThread::writeReport (const ReportCodec::Report& report)
{
    const std::lock_guard<std::mutex> lock (deviceLock);
    // With no unit open the report is not sent and the caller gets false.
    return device != nullptr && device->write (report);
}

void LinuxUSBThread::setDevice (std::unique_ptr<hid::Device> newDevice)
{
    const std::lock_guard<std::mutex> lock (deviceLock);
    // The old device is destroyed while the lock is held, so it cannot disappear under a write in
    // progress.
    device = std::move (newDevice);
}

void LinuxUSBThread::run()
{
    if (isQuitting())
        return;

    stopFlag = false;
    wait (startPauseMs);

    while (keepRunning())
    {
        // Left set from the previous link, this flag would end the inner loop before its first
        // pass.
        linkDown = false;
        auto* controller = MainTraitement::getInstance();
        auto* reader = findUsbReadThread();

        if (! enabled)
        {
            wait (disabledPauseMs);
            continue;
        }

        if (controller == nullptr || controller->getSerial().isEmpty() || controller->mProductType.load() == 0)
        {
            wait (noUnitPauseMs);
            continue;
        }

        if (reader == nullptr || ! reader->connected)
        {
            wait (readerNotReadyPauseMs);
            continue;
        }

        auto opened = UnitDiscovery::openUnit (controller->getSerial());

        if (opened == nullptr)
        {
            setConnected (false);
            wait (openFailedPauseMs);
            continue;
        }

        setDevice (std::move (opened));
        beginLink (controller->mProductType.load());

        while (keepRunning() && ! linkDown)
        {
            if (findUsbWriteThread() != this)
            {
                // Another writer has taken this one's place; setting stopFlag ends the outer loop
                // too, so the unit is not opened again from here.
                stopFlag = true;
                break;
            }

            if (! manualPasses())
                runPass();

            followLinkOpening();

            wait (hasPendingRequests() ? passPeriodMs : idlePassPeriodMs);
        }

        setConnected (false);
        interruptTransfer();
        setDevice (nullptr);
    }
}
