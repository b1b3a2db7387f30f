#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** The host-to-unit half of the link: opens the unit and sends whatever its
    mailboxes hold, one pass every millisecond. */
class USBThread : public juce::Thread
{
public:
    USBThread();
    ~USBThread() override;

    void run() override;

    /** Queues one parameter for the unit, last value wins. Dropped while the link is down
        or when the mirror already holds the value; otherwise the mirror takes the value at once. */
    void setParameter (int number, int value);

    std::atomic<bool> stopFlag { false };
    std::atomic<bool> linkDown { false };
    std::atomic<bool> enabled { false };
    std::atomic<bool> connected { false };

private:
    // One mailbox entry per parameter number, -1 when nothing waits.
    std::array<std::atomic<int>, 256> mPendingParameters;
    std::atomic<bool> mParametersPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (USBThread)
};

/** The writer, constructed when there is none; with restart set the old one is
    stopped and replaced first. A stopped writer is started again. */
USBThread* getUsbWriteThread (bool restart);

/** The writer if there is one, without creating or starting anything. */
USBThread* findUsbWriteThread();

/** Stops the writer (up to 1000 ms) and deletes it. */
void stopUsbWriteThread();
