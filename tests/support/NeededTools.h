#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <initializer_list>

/** Whether the programs a test drives the display with are installed. scripts/install-deps.sh
    installs them all: without one the test fails, as it would not be run unseen. */
inline ::testing::AssertionResult toolsInstalled (std::initializer_list<const char*> tools)
{
    for (auto* tool : tools)
    {
        juce::ChildProcess which;

        if (! which.start (juce::StringArray { "which", tool }) || which.readAllProcessOutput().trim().isEmpty())
            return ::testing::AssertionFailure() << tool << " is needed (scripts/install-deps.sh installs it)";
    }

    return ::testing::AssertionSuccess();
}
