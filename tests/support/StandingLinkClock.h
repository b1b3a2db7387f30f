#pragma once

#include "usb/LinkClock.h"

#include <atomic>

/** The link's clock in the test's hands while this lives: it stands still where the test puts
    it (at first, where the link's clock stood at its making), however long the machine takes
    meanwhile. */
class StandingLinkClock
{
public:
    StandingLinkClock()
    {
        at = LinkClock::nowMs();
        LinkClock::setSource (&read);
    }

    ~StandingLinkClock() { LinkClock::setSource (nullptr); }

    void advance (juce::int64 ms) { at += ms; }

private:
    static juce::int64 read() { return at.load(); }

    static inline std::atomic<juce::int64> at { 0 };

    JUCE_DECLARE_NON_COPYABLE (StandingLinkClock)
};
