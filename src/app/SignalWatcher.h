#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <thread>

/** Takes SIGTERM and SIGINT on a thread of its own and hands them to the
    message thread, so the program closes as if its window were closed. */
class SignalWatcher
{
public:
    /** Blocks the two signals in the calling thread; call it in main() before any
        other thread exists, so that every thread inherits the mask. */
    static void blockQuitSignals();

    /** Starts watching; onQuit runs on the message thread for each signal. */
    explicit SignalWatcher (std::function<void()> onQuit);
    ~SignalWatcher();

private:
    void run();

    std::function<void()> quitCallback;
    std::atomic<bool> stopRequested { false };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (SignalWatcher)
};
