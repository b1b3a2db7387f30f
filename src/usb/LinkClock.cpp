/*
 * Reads milliseconds from a replaceable source, or from the steady clock when none is set.
 */
#include "usb/LinkClock.h"

#include <atomic>
#include <chrono>

namespace
{
    std::atomic<LinkClock::Source> source { nullptr };

    juce::int64 steadyMs()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
    }
}

juce::int64 LinkClock::nowMs()
{
    // Loaded once, so a concurrent reset to null cannot fall between check and call.
    const auto own = source.load();
    return own != nullptr ? own() : steadyMs();
}

void LinkClock::setSource (Source newSource)
{
    source = newSource;
}
