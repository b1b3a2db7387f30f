#pragma once

#include "support/RunUntil.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

/** What the window benchmarks do between their measurements: run the message loop, and
    note the machine's load beside their figures. */
namespace MessageLoop
{
    inline void pump (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    /** Runs the message loop until the condition holds; false once timeoutMs have gone by. */
    template <typename Condition>
    bool pumpUntil (Condition condition, int timeoutMs)
    {
        return runUntil (condition, timeoutMs, 1);
    }

    /** The one-minute load average. */
    inline double loadAverage()
    {
        return juce::File ("/proc/loadavg").loadFileAsString().upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
    }
}
