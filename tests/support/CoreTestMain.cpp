#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "device/KeptControllers.h"
#include "support/TestDataDir.h"

namespace
{
    constexpr int keptControllerWaitMs = 10000;
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Nothing a test does may reach the user's own folders, even by mistake.
    TestDataDir processWideDataDir;

    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    const int result = RUN_ALL_TESTS();
    // A controller kept for a thread released at a stop is freed once that thread ends.
    deleteKeptControllers (keptControllerWaitMs);
    // The library's own order: its timer thread (deleted at shutdown) may still post
    // messages until it is gone, so the message manager goes last.
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return result;
}
