#include "web/WorkerPasses.h"

namespace
{
    // The tail of a thread that has decided to end: a few instructions, never a wait on work.
    constexpr int exitWaitMs = 1000;
}

WorkerPasses::WorkerPasses (juce::Thread& workerThread, std::atomic<int>& ownerState, int running, int finishedValue)
    : worker (workerThread), state (ownerState), runningState (running), finishedState (finishedValue)
{
}

void WorkerPasses::start()
{
    const juce::ScopedLock sl (lock);
    const bool passEnded = state.load() != runningState;
    state = runningState;

    if (active)
    {
        // A pass under way serves this start; one that has finished already runs again
        // before its thread exits.
        if (passEnded)
            again = true;

        return;
    }

    active = true;
    again = false;

    // The last pass has decided to end, but its thread may still be on its way out.
    if (worker.isThreadRunning())
        worker.waitForThreadToExit (exitWaitMs);

    worker.startThread();
}

void WorkerPasses::finished()
{
    const juce::ScopedLock sl (lock);
    state = finishedState;
}

bool WorkerPasses::runAgain()
{
    const juce::ScopedLock sl (lock);

    if (! again || worker.threadShouldExit())
    {
        active = false;
        return false;
    }

    again = false;
    return true;
}
