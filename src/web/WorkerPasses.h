#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** The starts of a worker thread that runs one pass at a time, for a start that comes just as
    a pass ends. A start while a pass is still at work is served by that pass; one after its
    result is out, while its thread is still on its way out, runs another pass before that
    thread exits; with no pass under way, a start starts the thread. Nothing started is lost.

    The owner's state (running or finished) is set under the same lock as the pass flags. */
class WorkerPasses
{
public:
    WorkerPasses (juce::Thread& worker, std::atomic<int>& state, int runningState, int finishedState);

    /** From a caller: asks for a pass. */
    void start();

    /** From the worker: the pass's result is out. */
    void finished();

    /** From the worker, at the end of a pass: true to run another (a start came after this one
        finished), false when the thread is to return. */
    bool runAgain();

private:
    juce::Thread& worker;
    std::atomic<int>& state;
    const int runningState, finishedState;
    juce::CriticalSection lock; // guards state against active and again
    bool active = false;        // a thread runs or is about to run a pass
    bool again = false;         // a start came after the running pass finished

    JUCE_DECLARE_NON_COPYABLE (WorkerPasses)
};
