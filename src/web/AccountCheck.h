#pragma once

#include <juce_core/juce_core.h>

/** The account check ("opt=iul") shared by the connection thread and the controller. */
namespace AccountCheck
{
    enum Result
    {
        noReply = 0,
        errorReply = 1,
        refused = 2,
        accepted = 3
    };

    /** The result of a trimmed reply: empty 0, "true" 3, "false" 2 (case-sensitive), else 1. */
    int resultOf (const juce::String& trimmedReply);
}
