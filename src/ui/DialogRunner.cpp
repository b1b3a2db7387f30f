#include "ui/DialogRunner.h"

#include "device/AppState.h"
#include "ui/WindowFront.h"

#include <deque>
#include <vector>

namespace
{
    std::deque<DialogRunner::Answer>& getScript()
    {
        static std::deque<DialogRunner::Answer> answers;
        return answers;
    }

    std::function<int (juce::Component&)>& getUnscriptedHandler()
    {
        static std::function<int (juce::Component&)> handler;
        return handler;
    }

    /** The running nested loops, outermost first. Loops nest in the call stack, so they
        end in the reverse order they began. Message thread only. */
    std::vector<DialogRunner::NestedLoop*>& getLoops()
    {
        static std::vector<DialogRunner::NestedLoop*> loops;
        return loops;
    }

    /** A callback that waits for the loops to unwind. */
    struct Waiter
    {
        std::function<void()> callback;
        bool screenLoopsOnly = false;
    };

    std::vector<Waiter>& getWaiters()
    {
        static std::vector<Waiter> waiters;
        return waiters;
    }

    bool isUnwound (bool screenLoopsOnly)
    {
        return screenLoopsOnly ? ! DialogRunner::isScreenLoopRunning() : getLoops().empty();
    }

    void post (Waiter waiter)
    {
        juce::MessageManager::callAsync ([waiter = std::move (waiter)]() mutable
        {
            if (isUnwound (waiter.screenLoopsOnly))
            {
                waiter.callback();
                return;
            }

            // The code after the last loop opened another one before this came: it ends
            // as cancelled too, and is waited for.
            if (waiter.screenLoopsOnly)
                DialogRunner::endScreenLoops();
            else
                DialogRunner::endAllLoops();

            getWaiters().push_back (std::move (waiter));
        });
    }

    /** True while a cancelled loop is still on the stack, or something waits for the loops
        to end: whatever opens on the way out is answered as cancelled too. */
    bool opensCancelled (DialogRunner::Owner owner)
    {
        for (auto* loop : getLoops())
            if (loop->wasCancelled())
                return true;

        for (auto& waiter : getWaiters())
            if (! waiter.screenLoopsOnly || owner == DialogRunner::Owner::screen)
                return true;

        return false;
    }
}

//==============================================================================
DialogRunner::NestedLoop::NestedLoop (std::function<void()> cancel, Owner ownerToUse)
    : cancelFunction (std::move (cancel)), owner (ownerToUse), cancelled (opensCancelled (ownerToUse))
{
    getLoops().push_back (this);
}

DialogRunner::NestedLoop::~NestedLoop()
{
    auto& loops = getLoops();
    jassert (! loops.empty() && loops.back() == this);
    loops.erase (std::remove (loops.begin(), loops.end(), this), loops.end());
    notifyIfUnwound();
}

//==============================================================================
int DialogRunner::runModal (juce::Component& window, int cancelCode, Owner owner)
{
    if (auto* cancellable = dynamic_cast<const Cancellable*> (&window))
        cancelCode = cancellable->getCancelCode();

    if (opensCancelled (owner))
        return cancelCode;

    auto& answers = getScript();

    if (answers.empty())
    {
        if (auto& handler = getUnscriptedHandler())
            return handler (window);

        return runLoop (window, cancelCode, owner);
    }

    auto answer = std::move (answers.front());
    answers.pop_front();

    if (answer.exitCode.has_value())
    {
        if (answer.action)
            answer.action (window);

        return *answer.exitCode;
    }

    if (answer.action)
    {
        juce::Component::SafePointer<juce::Component> safeWindow (&window);
        juce::MessageManager::callAsync ([safeWindow, action = std::move (answer.action)]
        {
            if (safeWindow != nullptr)
                action (*safeWindow);
        });
    }

    return runLoop (window, cancelCode, owner);
}

int DialogRunner::runUnscriptedLoop (juce::Component& window, int cancelCode, Owner owner)
{
    if (auto* cancellable = dynamic_cast<const Cancellable*> (&window))
        cancelCode = cancellable->getCancelCode();

    if (opensCancelled (owner))
        return cancelCode;

    return runLoop (window, cancelCode, owner);
}

int DialogRunner::runLoop (juce::Component& window, int cancelCode, Owner owner)
{
    // The program is closing: a window opened on the way out is answered as cancelled.
    if (isQuitting())
        return cancelCode;

    juce::Component::SafePointer<juce::Component> safeWindow (&window);

    NestedLoop loop ([safeWindow, cancelCode]
    {
        if (safeWindow != nullptr && safeWindow->isCurrentlyModal (false))
            safeWindow->exitModalState (cancelCode);
    }, owner);

    // Shown as it enters its modal state, a window of the program decides whether the keys are
    // its to take (WindowFront): one shown aside waits for the user, and takes them then.
    if (! window.isCurrentlyModal (false))
    {
        window.enterModalState (false);

        if (WindowFront::mayTakeKeys (window))
            window.grabKeyboardFocus();
    }

    const auto result = window.runModalLoop();
    return loop.wasCancelled() ? cancelCode : result;
}

//==============================================================================
bool DialogRunner::isScreenLoopRunning()
{
    for (auto* loop : getLoops())
        if (loop->owner == Owner::screen || loop->wasCancelled())
            return true;

    return false;
}

int DialogRunner::getLoopDepth()
{
    return (int) getLoops().size();
}

void DialogRunner::endScreenLoops()
{
    const auto& loops = getLoops();

    for (size_t i = 0; i < loops.size(); ++i)
    {
        if (loops[i]->owner == Owner::screen)
        {
            cancelFrom (i);
            return;
        }
    }
}

void DialogRunner::endAllLoops()
{
    cancelFrom (0);
}

void DialogRunner::cancelFrom (size_t index)
{
    // The live stack at each step: a cancel function may run messages that end loops
    // (a pointer kept from before would be to a loop that is gone) or open one.
    const auto& loops = getLoops();

    for (size_t i = index; i < loops.size(); ++i)
    {
        auto* loop = loops[i];

        if (loop->cancelled)
            continue;

        loop->cancelled = true;

        if (loop->cancelFunction)
            loop->cancelFunction();
    }
}

void DialogRunner::callWhenScreenLoopsEnd (std::function<void()> callback)
{
    callWhenUnwound (std::move (callback), true);
}

void DialogRunner::callWhenAllLoopsEnd (std::function<void()> callback)
{
    callWhenUnwound (std::move (callback), false);
}

void DialogRunner::callWhenUnwound (std::function<void()> callback, bool screenLoopsOnly)
{
    Waiter waiter { std::move (callback), screenLoopsOnly };

    if (isUnwound (screenLoopsOnly))
        post (std::move (waiter));
    else
        getWaiters().push_back (std::move (waiter));
}

void DialogRunner::notifyIfUnwound()
{
    auto& waiters = getWaiters();

    for (auto it = waiters.begin(); it != waiters.end();)
    {
        if (isUnwound (it->screenLoopsOnly))
        {
            post (std::move (*it));
            it = waiters.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

//==============================================================================
void DialogRunner::script (Answer answer)
{
    getScript().push_back (std::move (answer));
}

void DialogRunner::scriptExitCode (int exitCode)
{
    script ({ {}, exitCode });
}

void DialogRunner::scriptAction (std::function<void (juce::Component&)> action)
{
    script ({ std::move (action), std::nullopt });
}

std::function<int (juce::Component&)> DialogRunner::setUnscriptedHandler (std::function<int (juce::Component&)> handler)
{
    return std::exchange (getUnscriptedHandler(), std::move (handler));
}

void DialogRunner::clearScript()
{
    getScript().clear();
}

int DialogRunner::getNumScriptedAnswers()
{
    return (int) getScript().size();
}
