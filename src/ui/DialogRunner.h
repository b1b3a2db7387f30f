#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

/** Runs every modal window of the program. Normally this is the window's own
    modal loop; a test can queue scripted answers instead. */
class DialogRunner
{
public:
    /** One scripted answer. The action, when given, runs on the window: with an
        exit code it runs first and the code is returned without a modal loop;
        without one it runs from inside the real modal loop, which then ends the
        way the window itself decides. */
    struct Answer
    {
        std::function<void (juce::Component&)> action;
        std::optional<int> exitCode;
    };

    /** The window's exit code: the next scripted answer's, or its modal loop's. */
    static int runModal (juce::Component& window);

    /** Queues an answer for the next runModal. */
    static void script (Answer answer);
    /** Queues an exit code for the next runModal. */
    static void scriptExitCode (int exitCode);
    /** Queues an action that drives the window inside its real modal loop. */
    static void scriptAction (std::function<void (juce::Component&)> action);
    static void clearScript();
    static int getNumScriptedAnswers();

    /** When set, a window with no scripted answer calls this and gets its code back instead of
        a modal loop that nothing would end (a test run has no user to press a button). */
    static void setUnscriptedHandler (std::function<int (juce::Component&)> handler);
};
