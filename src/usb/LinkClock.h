#pragma once

#include <juce_core/juce_core.h>

/** The clock the link's waits are measured on, in milliseconds: the silences that end a link,
    the waits of its restart and of the look for units, a waiting audition, and every time the
    screens compare with the link's. A steady clock that no change of the computer's date or
    time moves, unless a test gives its own (any thread may read it meanwhile). Its readings
    mean nothing as dates. */
namespace LinkClock
{
    using Source = juce::int64 (*)();

    juce::int64 nowMs();

    /** Null gives the steady clock back. */
    void setSource (Source source);
}
