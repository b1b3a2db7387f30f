/*
 * Checks how a single transfer step advances, when a stalled step is given up, and what the
 * remaining time label says. The step functions are called repeatedly on the same operation, and
 * each call returns the next action and moves the status on. The watchdog and the estimate take
 * their time from a clock function, so the tests move time by hand and can check limits to the
 * millisecond.
 */
#include <gtest/gtest.h>

#include "device/RemainingTimeEstimate.h"
#include "device/TransferSteps.h"

using Action = TransferSteps::Action;

namespace
{
    // Sets just the fields these tests depend on. Kind and status are plain numbers so that the
    // tables stay compact.
    TransferOperation operation (int kind, int status, int duration = 0)
    {
        TransferOperation op;
        op.kind = kind;
        op.status = status;
        op.duration = duration;
        return op;
    }

    struct FakeClock
    {
        juce::int64 now = 1000000;
        // The returned function holds a pointer to this object, so the clock must outlive whatever
        // it is given to, and a change of now is seen at the next reading.
        TransferSteps::Clock function() { return [this] { return now; }; }
    };
}

TEST (TransferSteps, MemoryAndPresetTables)
{
    struct Case { bool preset; int kind; juce::Array<Action> actions; };
    // Each row lists the results of successive calls on one operation. A memory replace takes
    // three calls, since it erases before it sends; the preset replace hands its file over at
    // once. The preset backup, kind 2, does not end by itself and is checked separately below.
    const Case cases[] = {
        { false, 0, { Action::sendErase, Action::done } },
        { false, 1, { Action::sendMove, Action::done } },
        { false, 2, { Action::checkNameAndSendFile, Action::done } },
        { false, 3, { Action::sendErase, Action::sendFile, Action::done } },
        { true, 0, { Action::sendErase, Action::done } },
        { true, 1, { Action::sendMove, Action::done } },
        { true, 3, { Action::handOverPresetFile, Action::done } },
        { true, 4, { Action::sendCopy, Action::done } },
    };

    for (auto& c : cases)
    {
        auto op = operation (c.kind, TransferOperation::statusQueued);

        for (auto expected : c.actions)
            EXPECT_EQ (c.preset ? TransferSteps::advancePresetStep (op) : TransferSteps::advanceMemoryStep (op), expected)
                << c.preset << " kind " << c.kind;

        EXPECT_EQ (op.status, TransferOperation::statusDone);
        // A finished step stays finished: a further call asks for nothing.
        EXPECT_EQ (TransferSteps::advanceMemoryStep (op), Action::none);
    }

    // A replace queued behind its own erase goes straight to the write.
    auto replace = operation (TransferOperation::kindReplace, TransferOperation::statusEraseSent);
    EXPECT_EQ (TransferSteps::advanceMemoryStep (replace), Action::sendFile);

    // A backup asks for the preset, then exports it every time it is asked until the screen marks it done.
    auto backup = operation (TransferOperation::kindWrite, TransferOperation::statusQueued);
    EXPECT_EQ (TransferSteps::advancePresetStep (backup), Action::requestPreset);
    EXPECT_EQ (TransferSteps::advancePresetStep (backup), Action::exportPreset);
    EXPECT_EQ (backup.status, TransferOperation::statusWriteSent);
}

TEST (TransferSteps, WatchdogFiresOnlyWhenNothingMoves)
{
    FakeClock clock;
    TransferSteps::StepWatchdog watchdog (clock.function());

    // A short step still gets 10 seconds, while one expected to take 30 seconds gets 60.
    EXPECT_EQ (TransferSteps::stepTimeout (650), 10000);
    EXPECT_EQ (TransferSteps::stepTimeout (30000), 60000);

    watchdog.start (650);
    watchdog.noteProgress (0.0);
    // The limit itself still counts as in time: no expiry at 10000 ms, expiry at 10001.
    clock.now += 10000;
    EXPECT_FALSE (watchdog.hasExpired());
    clock.now += 1;
    EXPECT_TRUE (watchdog.hasExpired());

    watchdog.start (30000);
    watchdog.noteProgress (0.0);
    // Each wait of 50 s stays under the 60 s limit and ends with progress, which restarts the
    // count. The step runs for 500 s in total without expiring.
    for (int i = 1; i <= 10; ++i)
    {
        clock.now += 50000;
        watchdog.noteProgress (i / 10.0);
        EXPECT_FALSE (watchdog.hasExpired()) << i;
    }
    clock.now += 60001;
    EXPECT_TRUE (watchdog.hasExpired());

    // A stopped watchdog no longer reports the expiry that was true a moment before.
    watchdog.stop();
    EXPECT_FALSE (watchdog.hasExpired());
}

TEST (RemainingTimeEstimate, LabelFromQueueElapsedAndCounter)
{
    const TransferQueue threeWrites { operation (2, 1), operation (2, 1), operation (2, 1) };

    struct Case
    {
        juce::int64 elapsedMs;
        double progress;
        juce::int64 remainingBefore;
        int counterTicks;       // ticks already taken before this one
        std::optional<juce::String> expected;
    };
    // No value means that the label stays as it is, an empty string that it is cleared. Nothing
    // appears up to and including 5000 ms, or while progress is 0. At 6000 ms, three writes of 30
    // s give 90 - 6 = 84 s, shown as 1min 24s.
    const Case cases[] = {
        { 4900, 0.1, 0, 0, std::nullopt },
        { 5000, 0.1, 0, 0, std::nullopt },
        { 6000, 0.0, 0, 0, std::nullopt },
        { 6000, 0.1, 0, 0, juce::String ("Remaining time : 1min 24s") },
        { 6000, 1.0, 0, 0, juce::String() },
    };

    for (auto& c : cases)
    {
        FakeClock clock;
        RemainingTimeEstimate estimate (clock.function());
        estimate.noteQueueRunning();
        clock.now += c.elapsedMs;
        EXPECT_EQ (estimate.tick (threeWrites, c.progress, false, false), c.expected) << c.elapsedMs << " " << c.progress;
    }
}

TEST (RemainingTimeEstimate, CountsDownBetweenFreshEstimatesAndUsesMeasuredSteps)
{
    FakeClock clock;
    RemainingTimeEstimate estimate (clock.function());
    TransferQueue queue { operation (2, 5), operation (2, 1), operation (2, 1) };

    estimate.noteQueueRunning();
    clock.now += 20000;
    // Passed by reference into the queue, because the measured duration is stored in the step
    // itself: 20 s since the queue was noted as running.
    estimate.measureStep (queue.getReference (0));
    EXPECT_EQ (queue[0].duration, 20000);

    // One write measured at 20 s: the others are counted at that average, not the nominal 30 s.
    clock.now += 1000;
    // Three writes at 20 s make 60 s, less 21 s elapsed, leaves 39. With the nominal time for the
    // two open writes it would be 59.
    EXPECT_EQ (estimate.tick (queue, 0.4, false, false), juce::String ("Remaining time : 0min 39s"));

    // Between fresh estimates the label only goes down one second per change.
    for (int i = 1; i <= 5; ++i)
    {
        clock.now += 1000;
        EXPECT_EQ (estimate.tick (queue, 0.4 + 0.01 * i, false, false),
                   "Remaining time : 0min " + juce::String (39 - i) + "s");
    }

    EXPECT_EQ (estimate.getCounter(), 0);
    // By now 27 s have passed, so 60 - 27 gives 33, one below the last countdown value of 34. With
    // both flags set, the label takes the form with the percentage.
    clock.now += 1000;
    EXPECT_EQ (estimate.tick (queue, 0.5, true, true), juce::String ("50%        0min 33s left"));

    // The first tick on an empty queue clears the label; the second has nothing left to change and
    // returns no value.
    EXPECT_EQ (estimate.tick ({}, 0.0, false, false), juce::String());
    EXPECT_EQ (estimate.tick ({}, 0.0, false, false), std::nullopt);
}
