#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/TestDataDir.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    TestDataDir processWideDataDir;

    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    return result;
}
