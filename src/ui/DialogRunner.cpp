#include "ui/DialogRunner.h"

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

    /** True while a cancelled loop is still on the stack: whatever opens on the way out
        of it is answered as cancelled too. */
    bool isUnwinding()
    {
        for (auto* loop : getLoops())
            if (loop->wasCancelled())
                return true;

        return false;
    }
}

//==============================================================================
DialogRunner::NestedLoop::NestedLoop (std::function<void()> cancel, Owner ownerToUse)
    : cancelFunction (std::move (cancel)), owner (ownerToUse)
{
    getLoops().push_back (this);
}

DialogRunner::NestedLoop::~NestedLoop()
{
    auto& loops = getLoops();
    jassert (! loops.empty() && loops.back() == this);
    loops.erase (std::remove (loops.begin(), loops.end(), this), loops.end());
}

//==============================================================================
int DialogRunner::runModal (juce::Component& window, int cancelCode, Owner owner)
{
    if (auto* cancellable = dynamic_cast<const Cancellable*> (&window))
        cancelCode = cancellable->getCancelCode();

    if (isUnwinding())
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

    if (isUnwinding())
        return cancelCode;

    return runLoop (window, cancelCode, owner);
}

int DialogRunner::runLoop (juce::Component& window, int cancelCode, Owner owner)
{
    juce::Component::SafePointer<juce::Component> safeWindow (&window);

    NestedLoop loop ([safeWindow, cancelCode]
    {
        if (safeWindow != nullptr && safeWindow->isCurrentlyModal (false))
            safeWindow->exitModalState (cancelCode);
    }, owner);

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
    // A copy: a cancel function may run messages that end loops.
    const auto loops = getLoops();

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
