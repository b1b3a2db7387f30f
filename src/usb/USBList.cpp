/*
 * Lists the HID units on a thread of its own and merges them into the controller's device list.
 * Starting a pass raises a flag under the lock, and the thread lowers it and wakes the waiters
 * when done. The functions at the end own the shared enumerator and let go of enumerators.
 */
#include "usb/USBList.h"

#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "device/ThreadStops.h"
#include "usb/UnitDiscovery.h"

namespace
{
    constexpr int listStopTimeoutMs = 1000;
    std::unique_ptr<USBList> listInstance;
}

USBList::USBList() : juce::Thread ("USB List") {}

USBList::~USBList()
{
    stopThread (listStopTimeoutMs);
}

void USBList::run()
{
    if (! isQuitting())
        enumerateDevices();

    {
        // Reached even when the enumeration was skipped, so a waiter is not left until its
        // timeout.
        const std::lock_guard<std::mutex> lock (passLock);
        passRunning = false;
    }

    passEnded.notify_all();
}

bool USBList::startPass()
{
    {
        const std::lock_guard<std::mutex> lock (passLock);

        if (passRunning)
            return true;
    }

    // A thread whose pass has ended may still be on its way out of run().
    if (isThreadRunning() && ! waitForThreadToExit (listStopTimeoutMs))
        return false;

    {
        const std::lock_guard<std::mutex> lock (passLock);
        // Raised before the thread starts, so a waitForPass() right after startPass() does not
        // return too early.
        passRunning = true;
    }

    if (startThread())
        return true;

    // No thread will lower the flag after a failed start, so it is lowered here.
    const std::lock_guard<std::mutex> lock (passLock);
    passRunning = false;
    return false;
}

bool USBList::waitForPass (int timeoutMs)
{
    std::unique_lock<std::mutex> lock (passLock);
    return passEnded.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return ! passRunning; });
}

void USBList::enumerateDevices()
{
    auto* controller = MainTraitement::getInstance();

    if (controller == nullptr)
        return;

    const auto interfaces = hid::enumerate (UnitDiscovery::vendorId, UnitDiscovery::productId);
    // The current list is read after the enumeration, which may take a while.
    controller->setDeviceList (UnitDiscovery::mergeDeviceList (controller->getDeviceList(), interfaces));
}

std::unique_ptr<USBList> USBList::create()
{
    return std::make_unique<USBList>();
}

USBList* getUsbDeviceList()
{
    if (listInstance == nullptr && ! isQuitting())
        listInstance = USBList::create();

    return listInstance.get();
}

void stopUsbDeviceList()
{
    if (listInstance == nullptr)
        return;

    if (ThreadStops::stopWithin (*listInstance, listStopTimeoutMs))
        listInstance.reset();
    else
        ThreadStops::release (std::move (listInstance));
}

void releaseUsbList (std::unique_ptr<USBList> enumerator)
{
    if (enumerator == nullptr)
        return;

    // An enumerator whose thread has ended skips this and is deleted when the parameter goes out
    // of scope.
    if (enumerator->isThreadRunning())
    {
        enumerator->signalThreadShouldExit();
        ThreadStops::release (std::move (enumerator));
    }
}
