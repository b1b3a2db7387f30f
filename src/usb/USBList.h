#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <memory>
#include <mutex>

/** One enumeration pass over the HID units on its own thread; the pass
    refreshes the controller's device list, then the thread ends. */
class USBList : public juce::Thread
{
public:
    USBList();
    ~USBList() override;

    void run() override;

    /** Starts a pass unless one is running. False when the thread could not start. */
    bool startPass();

    /** Waits until the pass started last has finished; false when timeoutMs passed first.
        The pass wakes the waiter as it ends, so nobody polls while units are listed. */
    bool waitForPass (int timeoutMs);

    /** The pass itself: enumerate, keep the units, merge them into the controller's list. */
    static void enumerateDevices();

    /** A new enumerator that the caller owns and deletes once its thread has ended. */
    static std::unique_ptr<USBList> create();

private:
    std::mutex passLock;
    std::condition_variable passEnded;
    bool passRunning = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (USBList)
};

/** The controller's enumerator, created on first use (not started). */
USBList* getUsbDeviceList();

/** Stops the controller's enumerator (up to 1000 ms) and deletes it. */
void stopUsbDeviceList();

/** Lets go of an enumerator without waiting: deleted now when its thread has ended, else
    kept until it has (ThreadStops), never stopped by force. */
void releaseUsbList (std::unique_ptr<USBList> enumerator);
