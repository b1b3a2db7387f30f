/*
 * Estimates the remaining seconds from elapsed time and progress, and words a number of seconds as
 * text.
 */
#include "ui/RemainingTimeText.h"

namespace
{
    // Below this the rate is mostly the start's latency.
    constexpr double minimumProgress = 0.01;
    constexpr juce::int64 minimumElapsedMs = 500;
}

juce::String RemainingTimeText::format (juce::int64 seconds)
{
    // An estimate of -1 would read "about 0 s left" here, so callers test for it first.
    seconds = juce::jmax ((juce::int64) 0, seconds);

    if (seconds < 120)
        return "about " + juce::String (seconds) + " s left";

    // Adding 30 rounds to the nearest minute: 149 s gives 2, 150 s gives 3.
    return "about " + juce::String ((seconds + 30) / 60) + " min left";
}

juce::int64 RemainingTimeText::estimateSeconds (juce::int64 startMs, juce::int64 nowMs, double progress)
{
    const auto elapsed = nowMs - startMs;

    if (progress < minimumProgress || elapsed < minimumElapsedMs)
        return -1;

    if (progress >= 1.0)
        return 0;

    // 10000 ms at progress 0.25 gives 10000 * 0.75 / 0.25 / 1000 = 30 s.
    return juce::roundToInt ((double) elapsed * (1.0 - progress) / progress / 1000.0);
}
