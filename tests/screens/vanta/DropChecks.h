#pragma once

#include "ui/CorvaneListBox.h"
#include "ui/DialogRunner.h"

#include <gtest/gtest.h>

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
}
