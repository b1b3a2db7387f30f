#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Stopping a thread that may be stuck, without the library's forced stop.
    juce::Thread::stopThread cancels a thread still running after its wait and then
    reports it as ended: its owner deletes the object while the thread goes on in it,
    and the cancellation, once the thread reaches a blocking call, unwinds through the
    library's catch-all and ends the process. */
namespace ThreadStops
{
    /** Asks the thread to exit, wakes it and waits up to timeoutMs. True once it has
        ended; a thread still running is left running, never cancelled. */
    bool stopWithin (juce::Thread& thread, int timeoutMs);

    /** Takes a thread still running past every wait. The object is kept until its
        thread has ended (never deleted under it), and so is everything the program
        keeps alive while releasedThreadsRunning() says so. */
    void release (std::unique_ptr<juce::Thread> thread);

    /** True while a released thread has not ended; those that have ended are deleted here. */
    bool releasedThreadsRunning();
}
