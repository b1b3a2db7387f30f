#pragma once

#include "support/TestTimeScale.h"
#include "ui/DialogRunner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

/** What a user does next, step by step, whatever window's loop is running at the time.

    A click that opens a prompt does not return until the prompt is answered: the program
    runs the prompt in a nested loop inside its own handler. So what the user does while the
    prompt is open is written down first, and runs from the message queue, inside that loop,
    as the user's own events would: each step waits for its condition, then acts.

    Past its time limit the script gives up: it records the step it was waiting for and ends
    every open loop, so that a test never hangs on a window nobody answers. */
class UserScript
{
public:
    UserScript() : state (std::make_shared<State>()) {}

    ~UserScript()
    {
        state->stopped = true;

        if (poster.joinable())
            poster.join();
    }

    /** Waits until the condition holds. */
    UserScript& waitUntil (juce::String what, std::function<bool()> condition)
    {
        state->steps.push_back ({ std::move (what), std::move (condition), {} });
        return *this;
    }

    /** Acts (an action that opens a window's loop returns when the loop ends; the steps
        after it run meanwhile). */
    UserScript& then (juce::String what, std::function<void()> action)
    {
        state->steps.push_back ({ std::move (what), {}, std::move (action) });
        return *this;
    }

    /** Starts running the steps from the message queue; the test then does what opens the
        first window (or nothing), and calls finish(). */
    void start (int timeoutMs = 20000)
    {
        state->deadline = juce::Time::getMillisecondCounter() + (juce::uint32) TestTimeScale::ms (timeoutMs);

        // Posted from another thread at the pace of a hand: a message that posted its own
        // successor would keep the queue full, and a loop waiting on the clock would never
        // get to look at it. One at a time: on a slow machine a poll can take longer than
        // the pace, and the polls queued meanwhile would hold back the program's own messages.
        poster = std::thread ([s = state]
        {
            while (! s->stopped && ! s->ended)
            {
                if (! s->pollQueued.exchange (true))
                {
                    juce::MessageManager::callAsync ([s]
                    {
                        s->pollQueued = false;
                        poll (s);
                    });
                }

                std::this_thread::sleep_for (std::chrono::milliseconds (pollPeriodMs));
            }
        });
    }

    /** Runs the message loop until every step has run; false (with the step it waited
        for) when the time ran out. */
    bool finish()
    {
        while (! state->ended)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        return ! state->timedOut;
    }

    bool isDone() const                 { return state->ended && ! state->timedOut; }
    juce::String getWaitingFor() const  { return state->waitingFor; }

private:
    static constexpr int pollPeriodMs = 2;

    struct Step
    {
        juce::String what;
        std::function<bool()> condition;
        std::function<void()> action;
    };

    struct State
    {
        std::vector<Step> steps;
        size_t next = 0;
        juce::uint32 deadline = 0;
        bool timedOut = false;
        std::atomic<bool> ended { false };
        std::atomic<bool> stopped { false };
        std::atomic<bool> pollQueued { false };
        juce::String waitingFor;
    };

    static juce::String describeTopWindow()
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();

        if (modal == nullptr)
            return "no window";

        auto* top = modal->getTopLevelComponent();
        juce::StringArray texts;

        std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
        {
            if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && label->isShowing())
                texts.add (label->getText());

            for (auto* child : c.getChildren())
                collect (*child);
        };

        collect (*top);
        return "\"" + top->getName() + "\": " + texts.joinIntoString (" | ");
    }

    static void poll (const std::shared_ptr<State>& state)
    {
        if (state->stopped || state->ended)
            return;

        while (state->next < state->steps.size())
        {
            auto& step = state->steps[state->next];

            if (step.condition && ! step.condition())
            {
                if (juce::Time::getMillisecondCounter() > state->deadline)
                {
                    state->timedOut = true;
                    state->waitingFor = step.what + " (on top: " + describeTopWindow() + ")";
                    state->ended = true;
                    DialogRunner::endAllLoops();
                }

                return;
            }

            ++state->next;

            // An action that opens a loop returns when it ends; later polls run the
            // steps after it from inside that loop.
            if (step.action)
                step.action();
        }

        state->ended = true;
    }

    std::shared_ptr<State> state;
    std::thread poster;
};
