#include "device/ThreadStops.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
    std::mutex releasedLock;

    // Never destroyed: a released thread may still run while the process exits.
    std::vector<std::unique_ptr<juce::Thread>>& releasedThreads()
    {
        static auto* threads = new std::vector<std::unique_ptr<juce::Thread>>();
        return *threads;
    }
}

namespace ThreadStops
{
    bool stopWithin (juce::Thread& thread, int timeoutMs)
    {
        if (! thread.isThreadRunning())
            return true;

        thread.signalThreadShouldExit();
        thread.notify();
        return thread.waitForThreadToExit (timeoutMs);
    }

    void release (std::unique_ptr<juce::Thread> thread)
    {
        if (thread == nullptr)
            return;

        const std::lock_guard<std::mutex> lock (releasedLock);
        releasedThreads().push_back (std::move (thread));
    }

    bool releasedThreadsRunning()
    {
        const std::lock_guard<std::mutex> lock (releasedLock);
        auto& threads = releasedThreads();

        // An ended thread no longer touches its object (the library's own rule for deleting it).
        threads.erase (std::remove_if (threads.begin(), threads.end(),
                                       [] (const auto& thread) { return ! thread->isThreadRunning(); }),
                       threads.end());
        return ! threads.empty();
    }
}
