#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "device/KeptControllers.h"
#include "support/TestDataDir.h"
#include "ui/DialogRunner.h"

namespace
{
    constexpr int keptControllerWaitMs = 10000;

    juce::JUCEApplicationBase* noApplication() { return nullptr; }

    /** A test that fails before its windows open leaves its scripted answers behind; the
        next test must not answer its own windows with them (they may point into the frame
        of the test that is gone). */
    class ScriptClearer : public ::testing::EmptyTestEventListener
    {
        void OnTestEnd (const ::testing::TestInfo&) override { DialogRunner::clearScript(); }
    };
}

#if defined (__SANITIZE_ADDRESS__)
// X11 and font libraries that JUCE loads at run time keep allocations to the end; leaks of
// the project's own objects in the GUI are caught by JUCE's leak detector.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

int main (int argc, char** argv)
{
    // Counting as a standalone program makes the library install its X error
    // handlers: without a window manager on the test display, a window's first
    // placement asks for a property that does not exist, and the default
    // handler would end the process.
    juce::JUCEApplicationBase::createInstance = &noApplication;

    ::testing::InitGoogleTest (&argc, argv);

    TestDataDir processWideDataDir;
    ::testing::UnitTest::GetInstance()->listeners().Append (new ScriptClearer());

    // A window no test scripted would wait for a click that never comes: it fails the test
    // and closes as cancelled instead of hanging the whole run.
    DialogRunner::setUnscriptedHandler ([] (juce::Component& window)
    {
        ADD_FAILURE() << "a window nobody scripted was opened: \"" << window.getName() << "\"";
        return 0;
    });

    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
        // A controller kept for a thread released at a stop is freed once that thread ends.
        deleteKeptControllers (keptControllerWaitMs);
    }

    return result;
}
