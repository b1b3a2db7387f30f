#pragma once

#include "ui/CorvaneListBox.h"
#include "support/MouseDriver.h"
#include "ui/DialogRunner.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace DropChecks
{
    /** Answers the next window with answer and notes its name (a question's title) in asked;
        with no question expected, scripts nothing, so an unexpected window fails the test. */
    inline void answerQuestion (juce::StringArray& asked, const juce::String& question, int answer)
    {
        if (question.isNotEmpty())
            DialogRunner::script ({ [&asked] (juce::Component& w) { asked.add (w.getName()); }, answer });
    }

    /** Once its owner has taken a drop, nothing of the drag stays drawn or pending on a list. */
    inline void expectNothingLeftOfTheDrag (const CorvaneListBox& list)
    {
        EXPECT_FALSE (list.mDragOver);
        EXPECT_FALSE (list.mInsertMode);
        EXPECT_FALSE (list.mDropped);
        EXPECT_TRUE (list.mTargetRows.isEmpty());
    }

    /** A place a drag holds over, and the action the screen then shows. */
    struct HoverStop { const char* over; juce::Point<int> at; const char* action; };
    using HoverDrags = std::vector<std::pair<juce::Point<int>, std::vector<HoverStop>>>;

    /** Each drag visits its stops in turn, holding at each while the screen ticks, and is let go
        over background, where nothing takes it: nothing is queued and nothing stays drawn. */
    template <typename Screen>
    void expectHoverActionsAndNothingFromACancelledDrop (MouseDriver& mouse, Screen& screen, const std::function<void()>& tick,
                                                         const HoverDrags& drags, juce::Point<int> background,
                                                         const CorvaneListBox& list)
    {
        for (const auto& [source, stops] : drags)
        {
            mouse.click (source);
            mouse.press (source);

            for (const auto& stop : stops)
            {
                SCOPED_TRACE (stop.over);
                mouse.moveInSteps (stop.at);
                tick();
                EXPECT_EQ (screen.mAction.getText(), stop.action);
            }

            mouse.moveInSteps (background);
            EXPECT_TRUE (mouse.drop());
            tick();
            EXPECT_TRUE (screen.mQueue.isEmpty());
            EXPECT_EQ (screen.mAction.getText(), "");
            expectNothingLeftOfTheDrag (list);
        }
    }
}
