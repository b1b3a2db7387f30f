#pragma once

#include <juce_core/juce_core.h>

/** The "about 20 s left" texts under progress bars, and the plain estimate
    behind them for work that moves at a steady rate. */
namespace RemainingTimeText
{
    /** "about N s left" below two minutes, "about N min left" above. */
    juce::String format (juce::int64 seconds);

    /** Seconds left for work started at startMs that has reached progress (0 to 1) at
        nowMs, at the rate so far; -1 while too little is done to tell. */
    juce::int64 estimateSeconds (juce::int64 startMs, juce::int64 nowMs, double progress);
}
