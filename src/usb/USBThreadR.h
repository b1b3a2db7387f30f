#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** The unit-to-host half of the link: reads one report at a time and stores
    what the unit says in the mirror. */
class USBThreadR : public juce::Thread
{
public:
    USBThreadR();
    ~USBThreadR() override;

    void run() override;

    std::atomic<bool> stopFlag { false };
    std::atomic<bool> reopen { false };
    std::atomic<bool> go { false };
    std::atomic<bool> connected { false };
    std::atomic<juce::int64> firstReportTime { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (USBThreadR)
};

/** The reader, constructed when there is none; with restart set the old one is
    stopped and retired first. A stopped reader is started again. */
USBThreadR* getUsbReadThread (bool restart);

/** The reader if there is one, without creating or starting anything. */
USBThreadR* findUsbReadThread();

/** Stops the reader (up to 5000 ms) and deletes it. */
void stopUsbReadThread();

/** Deletes the readers retired by earlier restarts (shut-down). */
void deleteRetiredUsbReadThreads();
