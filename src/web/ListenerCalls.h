#pragma once

#include <juce_core/juce_core.h>

/** Calls every listener of a web thread: each one fetched under the lock and called outside
    it, so a listener that waits for the message thread never blocks one that adds or
    removes a listener. shouldStop ends the round early. */
template <typename ListenerType, typename Call, typename Stop>
void callListeners (const juce::CriticalSection& lock, const juce::Array<ListenerType*>& listeners,
                    bool lastRegisteredFirst, Call&& call, Stop&& shouldStop)
{
    int count = 0;

    {
        const juce::ScopedLock sl (lock);
        count = listeners.size();
    }

    for (int n = 0; n < count && ! shouldStop(); ++n)
    {
        ListenerType* listener = nullptr;

        {
            const juce::ScopedLock sl (lock);
            listener = listeners[lastRegisteredFirst ? count - 1 - n : n];
        }

        if (listener != nullptr)
            call (*listener);
    }
}
