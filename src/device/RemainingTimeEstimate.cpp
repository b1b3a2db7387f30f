/*
 * Estimates how long a transfer queue still needs and words it for the label. noteQueueRunning()
 * starts the clock, measureStep() stores real durations in the queue's steps, and tick() combines
 * these with nominal durations. A startTime of 0 means that no queue is being timed.
 */
#include "device/RemainingTimeEstimate.h"

#include "device/TransferSteps.h"
#include "usb/LinkClock.h"

namespace
{
    constexpr juce::int64 settlingMs = 5000;
    constexpr int countDownTicks = 5;
    constexpr int kindCount = 4;
}

RemainingTimeEstimate::RemainingTimeEstimate (Clock clockToUse)
    : RemainingTimeEstimate (std::move (clockToUse), Rules())
{
}

RemainingTimeEstimate::RemainingTimeEstimate (Clock clockToUse, Rules rulesToUse)
    : clock (clockToUse ? std::move (clockToUse) : Clock (&LinkClock::nowMs)),
      rules (rulesToUse)
{
}

void RemainingTimeEstimate::noteQueueRunning()
{
    if (startTime == 0)
        startTime = stepStartTime = now();
}

void RemainingTimeEstimate::measureStep (TransferOperation& finishedStep)
{
    // A duration of 0 means not measured yet; a step already measured leaves stepStartTime
    // untouched.
    if (finishedStep.duration != 0)
        return;

    const auto t = now();
    finishedStep.duration = (int) juce::jmax ((juce::int64) 0, t - stepStartTime);
    stepStartTime = t;
}

std::optional<juce::String> RemainingTimeEstimate::tick (const TransferQueue& queue, double progress,
                                                         bool userFiles, bool autoLoad)
{
    if (queue.isEmpty())
    {
        if (startTime == 0 && remainingSeconds == 0)
            return std::nullopt;

        startTime = remainingSeconds = 0;
        return juce::String();
    }

    if (progress == 1.0)
    {
        startTime = remainingSeconds = 0;
        return juce::String();
    }

    const auto elapsed = now() - startTime;

    // With startTime at 0, elapsed is the whole clock reading and would pass the settling test, so
    // it is checked separately.
    if (startTime == 0 || elapsed <= settlingMs)
        return std::nullopt;

    if (rules.followsProgress)
    {
        // Without progress the proportion below has nothing to divide by.
        if (progress <= 0.0)
            return std::nullopt;

        // This proportion only decides whether to update: 10 s at progress 0.25 gives 30 s, and a
        // label already at 30 stays. The value shown comes from the steps below.
        const auto estimateMs = (juce::int64) ((double) elapsed * (1.0 - progress) / progress);

        if (estimateMs / 1000 == remainingSeconds)
            return std::nullopt;
    }

    // One cycle is six updates: a fresh 42 is followed by 41, 40, 39, 38 and 37, then a new
    // estimate.
    if (counter == 0)
        remainingSeconds = freshEstimate (queue, userFiles);
    else if (remainingSeconds > 0)
        --remainingSeconds;

    remainingSeconds = juce::jmax ((juce::int64) 0, remainingSeconds);

    if (++counter > countDownTicks)
        counter = 0;

    return format (remainingSeconds, progress, autoLoad);
}

juce::int64 RemainingTimeEstimate::freshEstimate (const TransferQueue& queue, bool userFiles) const
{
    juce::int64 durations[kindCount], sums[kindCount] {}, counts[kindCount] {};

    const auto& table = userFiles ? rules.userFiles : rules.cabinets;

    for (int k = 0; k < kindCount; ++k)
        durations[k] = table[(size_t) k] != 0 ? table[(size_t) k] : TransferSteps::nominalDuration (k, userFiles);

    juce::int64 total = 0;

    for (auto& op : queue)
    {
        if (op.kind < 0 || op.kind >= kindCount)
            continue;

        if (op.duration != 0)
        {
            sums[op.kind] += op.duration;
            ++counts[op.kind];
            // Later unmeasured steps of this kind take the average so far. Writes of 10 s and 14 s
            // make a pending one 12 s, 36 s in total; with 24 s elapsed, 12 s remain.
            durations[op.kind] = sums[op.kind] / counts[op.kind];
            total += op.duration;
        }
        else
        {
            total += durations[op.kind];
        }
    }

    // Negative when the queue overruns its estimate; tick() raises that to 0.
    return (total + startTime - now()) / 1000;
}

juce::String RemainingTimeEstimate::format (juce::int64 seconds, double progress, bool autoLoad)
{
    // 125 seconds become "2min 5s".
    const auto minutes = seconds / 60;
    const auto rest = seconds % 60;
    const auto time = juce::String (minutes) + "min " + juce::String (rest) + "s";

    if (autoLoad)
        return juce::String ((int) (progress * 100.0)) + "%        " + time + " left";

    return "Remaining time : " + time;
}
