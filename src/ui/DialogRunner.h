#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

/** Runs every modal window of the program. Normally this is the window's own
    modal loop; a test can queue scripted answers instead.

    Every nested loop (a window's, a chooser's, a popup's) is kept on one stack, so
    that the shell can end the loops of the screen it is about to replace: such a
    loop returns its cancel code, and until the last of them has returned, any
    window opened on the way out returns its cancel code at once. The code after a
    loop then never finds its screen deleted under it. */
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

    /** A window whose cancelled answer is not 0 says which code it is. */
    class Cancellable
    {
    public:
        virtual ~Cancellable() = default;
        virtual int getCancelCode() const = 0;
    };

    /** Whose code runs after the loop: a screen's ends with its screen; the shell's
        own windows (opened from the menus or the shell's ticks) survive a screen change. */
    enum class Owner { screen, shell };

    /** The window's exit code: the next scripted answer's, or its modal loop's; its
        cancel code (cancelCode, or the window's own when it is Cancellable) when the
        loop was ended because its screen is going. */
    static int runModal (juce::Component& window, int cancelCode = 0, Owner owner = Owner::screen);

    /** A window's modal loop that is not scripted (value editors, popup menus). */
    static int runUnscriptedLoop (juce::Component& window, int cancelCode = 0, Owner owner = Owner::screen);

    /** A nested loop of another kind (a file chooser's), on the stack while it lives:
        cancel is called when the loop must end. */
    class NestedLoop
    {
    public:
        explicit NestedLoop (std::function<void()> cancel, Owner owner = Owner::screen);
        ~NestedLoop();

        bool wasCancelled() const noexcept { return cancelled; }

    private:
        friend class DialogRunner;
        std::function<void()> cancelFunction;
        Owner owner;
        bool cancelled = false;

        JUCE_DECLARE_NON_COPYABLE (NestedLoop)
    };

    /** True while a loop that belongs to a screen runs (or a cancelled one unwinds). */
    static bool isScreenLoopRunning();
    /** Loops on the stack, cancelled ones still unwinding included. */
    static int getLoopDepth();
    /** Ends the outermost screen loop and every loop opened above it, as cancelled. */
    static void endScreenLoops();
    /** Ends every loop, the shell's too (the program is closing). */
    static void endAllLoops();

    /** Calls back once no loop of a screen is on the stack any more, however long that takes:
        from the message loop, after the code that follows the last of them has returned
        (posted at once when none runs), so a screen may be deleted from there. Meanwhile a
        screen's window that opens answers as cancelled. */
    static void callWhenScreenLoopsEnd (std::function<void()> callback);
    /** The same once no loop at all is on the stack; meanwhile every window answers as cancelled. */
    static void callWhenAllLoopsEnd (std::function<void()> callback);

    /** Queues an answer for the next runModal. */
    static void script (Answer answer);
    /** Queues an exit code for the next runModal. */
    static void scriptExitCode (int exitCode);
    /** Queues an action that drives the window inside its real modal loop. */
    static void scriptAction (std::function<void (juce::Component&)> action);
    static void clearScript();
    static int getNumScriptedAnswers();

    /** When set, a window with no scripted answer calls this and gets its code back instead of
        a modal loop that nothing would end (a test run has no user to press a button).
        Gives the handler it replaces. */
    static std::function<int (juce::Component&)> setUnscriptedHandler (std::function<int (juce::Component&)> handler);

private:
    static int runLoop (juce::Component& window, int cancelCode, Owner owner);
    static void cancelFrom (size_t index);
    static void callWhenUnwound (std::function<void()> callback, bool screenLoopsOnly);
    static void notifyIfUnwound();
};
