#pragma once

#include "device/MainTraitement.h"

/** Runs the controller's link-step timer ticks on this thread until nothing waits or the time
    is up; true when nothing waits. For tests and benchmarks that drive the timers themselves. */
inline bool runLinkStepsUntilSettled (MainTraitement& controller, int timeoutMs)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (controller.hasPendingLinkSteps())
    {
        if (juce::Time::getMillisecondCounter() > until)
            return false;

        juce::Thread::sleep (1);
        controller.timerCallback (MainTraitement::linkStepTimerId);
    }

    return true;
}
