#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** A request target taken apart as sent: "+" stays "+", "%XX" is decoded (as UTF-8). */
namespace StandInQuery
{
    juce::String percentDecode (const juce::String& text);

    /** Keys and values of the target's query, in order. */
    std::vector<std::pair<juce::String, juce::String>> parse (const juce::String& target);

    /** The first value of key, or an empty text. */
    juce::String value (const std::vector<std::pair<juce::String, juce::String>>& query, const juce::String& key);
}
