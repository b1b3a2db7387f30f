#include "ui/DialogRunner.h"

#include <deque>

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
}

int DialogRunner::runModal (juce::Component& window)
{
    auto& answers = getScript();

    if (answers.empty())
    {
        if (auto& handler = getUnscriptedHandler())
            return handler (window);

        return window.runModalLoop();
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

    return window.runModalLoop();
}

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

void DialogRunner::setUnscriptedHandler (std::function<int (juce::Component&)> handler)
{
    getUnscriptedHandler() = std::move (handler);
}

void DialogRunner::clearScript()
{
    getScript().clear();
}

int DialogRunner::getNumScriptedAnswers()
{
    return (int) getScript().size();
}
