#pragma once

#include <juce_core/juce_core.h>

/** The clock the link's waits are measured on, in milliseconds: the silences that end a link,
    the waits of its restart and of the look for units, a waiting audition. The system's clock,
    unless a test gives its own (any thread may read it meanwhile). */
namespace LinkClock
{
    using Source = juce::int64 (*)();

    juce::int64 nowMs();

    /** Null gives the system's clock back. */
    void setSource (Source source);
}
