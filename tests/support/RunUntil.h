#pragma once

#include "support/TestTimeScale.h"

#include <juce_events/juce_events.h>

/** Runs the message loop in slices of sliceMs until the condition holds; false once
    timeoutMs (grown in a sanitizer build) have gone by without it. */
template <typename Condition>
bool runUntil (Condition&& condition, int timeoutMs = 5000, int sliceMs = 2)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) TestTimeScale::ms (timeoutMs);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > until)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (sliceMs);
    }

    return true;
}
