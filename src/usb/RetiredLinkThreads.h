#pragma once

#include "device/ThreadStops.h"

#include <algorithm>
#include <memory>
#include <vector>

/** The link threads (readers or writers) a new link has replaced. Each is kept until its
    thread has ended, so a thread that has not ended yet is never deleted under its own
    feet; none is stopped with the library's forced stop (ThreadStops). The owner's lock
    guards the list: every call is made holding it. */
template <typename LinkThread>
class RetiredLinkThreads
{
public:
    /** Asks the thread to end, without waiting. */
    static void signalStop (LinkThread& thread)
    {
        thread.stopFlag = true;
        thread.signalThreadShouldExit();
    }

    /** Asks the current thread to end, wakes it and keeps it here. */
    void retire (std::unique_ptr<LinkThread> thread)
    {
        signalStop (*thread);
        thread->notify();
        threads.push_back (std::move (thread));
    }

    /** Keeps a thread, as it is. */
    void add (std::unique_ptr<LinkThread> thread)
    {
        threads.push_back (std::move (thread));
    }

    bool anyRunning() const
    {
        return std::any_of (threads.begin(), threads.end(),
                            [] (const auto& thread) { return thread->isThreadRunning(); });
    }

    /** Deletes those whose thread has ended; with releaseRunning, those still running are
        handed to ThreadStops (kept until they end). */
    void deleteEnded (bool releaseRunning)
    {
        for (auto& thread : threads)
            if (releaseRunning && thread->isThreadRunning())
                ThreadStops::release (std::move (thread));

        // An ended thread no longer touches its object; one still running keeps it.
        threads.erase (std::remove_if (threads.begin(), threads.end(),
                                       [] (const auto& thread) { return thread == nullptr || ! thread->isThreadRunning(); }),
                       threads.end());
    }

    /** Stops each, waiting up to timeoutMs for it; one still running past its wait is kept
        alive (ThreadStops) rather than deleted under its feet. The list is left empty. */
    void stopAll (int timeoutMs)
    {
        for (auto& thread : threads)
        {
            if (thread == nullptr)
                continue;

            signalStop (*thread);

            if (! ThreadStops::stopWithin (*thread, timeoutMs))
                ThreadStops::release (std::move (thread));
        }

        threads.clear();
    }

    int size() const { return (int) threads.size(); }

private:
    std::vector<std::unique_ptr<LinkThread>> threads;
};
