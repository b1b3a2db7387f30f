/*
 * Turns blocked SIGTERM and SIGINT into callbacks posted to the message thread. The signals must
 * be blocked first, or their default action could end the process before the thread collects them.
 */
#include "app/SignalWatcher.h"

#include <csignal>
#include <ctime>
#include <pthread.h>

namespace
{
    constexpr long pollIntervalNs = 100'000'000;

    sigset_t quitSignals()
    {
        sigset_t signals;
        sigemptyset (&signals);
        sigaddset (&signals, SIGTERM);
        sigaddset (&signals, SIGINT);
        return signals;
    }
}

void SignalWatcher::blockQuitSignals()
{
    const auto signals = quitSignals();
    pthread_sigmask (SIG_BLOCK, &signals, nullptr);
}

SignalWatcher::SignalWatcher (std::function<void()> onQuit)
    : quitCallback (std::move (onQuit)),
      thread ([this] { run(); })
{
}

SignalWatcher::~SignalWatcher()
{
    stopRequested = true;
    // The loop rereads the flag after each wait of at most 100 ms, so the join is short.
    thread.join();
}

void SignalWatcher::run()
{
    const auto signals = quitSignals();
    const timespec interval { 0, pollIntervalNs };

    // A short timed wait, so that the owner can stop the thread without a signal of its own.
    while (! stopRequested)
        if (sigtimedwait (&signals, nullptr, &interval) > 0)
            juce::MessageManager::callAsync (quitCallback);
}
