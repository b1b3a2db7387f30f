#pragma once

#include "device/TransferOperation.h"

#include <array>
#include <functional>
#include <optional>

/** The memory manager's remaining-time label, kept once a second: a fresh estimate from the
    measured and nominal step durations on every sixth change, a one-second count-down in
    between, nothing in the first five seconds nor while nothing has progressed. */
class RemainingTimeEstimate
{
public:
    using Clock = std::function<juce::int64()>;

    /** What differs between the unit families: the nominal step durations by kind (erase,
        move, write, replace) and whether an estimate waits for the first progress and for
        the proportional estimate to change. Empty tables take the KR-404 durations. */
    struct Rules
    {
        std::array<int, 4> cabinets {}, userFiles {};
        bool followsProgress = true;
    };

    /** The Vanta family's memory manager: short erases and moves, no progress gate. */
    static Rules vantaRules() { return { { 100, 100, 12000, 12000 }, { 100, 100, 400, 400 }, false }; }

    explicit RemainingTimeEstimate (Clock clockToUse = {});
    RemainingTimeEstimate (Clock clockToUse, Rules rulesToUse);

    /** A step is about to run: the queue's start time and the step's start are taken now
        when no queue is timed yet. */
    void noteQueueRunning();

    /** Stores the duration of a finished step that has none yet, and starts timing the next. */
    void measureStep (TransferOperation& finishedStep);

    /** One tick: the new label text when it changes (empty to clear it), else nothing. */
    std::optional<juce::String> tick (const TransferQueue& queue, double progress, bool userFiles, bool autoLoad);

    juce::int64 getStartTime() const { return startTime; }
    juce::int64 getRemainingSeconds() const { return remainingSeconds; }
    int getCounter() const { return counter; }

    static juce::String format (juce::int64 seconds, double progress, bool autoLoad);

private:
    juce::int64 now() const { return clock(); }
    juce::int64 freshEstimate (const TransferQueue& queue, bool userFiles) const;

    Clock clock;
    Rules rules;
    juce::int64 startTime = 0;
    juce::int64 stepStartTime = 0;
    juce::int64 remainingSeconds = 0;
    int counter = 0;
};
