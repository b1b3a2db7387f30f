#include "usb/LinkClock.h"

#include <atomic>

namespace
{
    std::atomic<LinkClock::Source> source { nullptr };
}

juce::int64 LinkClock::nowMs()
{
    const auto own = source.load();
    return own != nullptr ? own() : juce::Time::currentTimeMillis();
}

void LinkClock::setSource (Source newSource)
{
    source = newSource;
}
