/*
 * Sorts a web reply into a result code by exact text; anything unexpected counts as an error.
 */
#include "web/AccountCheck.h"

namespace AccountCheck
{
    int resultOf (const juce::String& trimmedReply)
    {
        if (trimmedReply.isEmpty())
            return noReply;

        if (trimmedReply == "true")
            return accepted;

        if (trimmedReply == "false")
            return refused;

        return errorReply;
    }
}
