#include <gtest/gtest.h>

#include "screens/vanta/EditorMessages.h"
#include "support/MouseDriver.h"
#include "ui/VeldmarkMessageWindow.h"

// An editor keeps its one message and lets it go once that message is answered; a message the
// program shows while another is up replaces it. The replaced message's end, heard after, must
// not take the new one with it: it would go unread.
TEST (EditorMessages, AMessageThatReplacesAnotherStaysUntilItIsAnswered)
{
    juce::Component editor;
    editor.setBounds (100, 100, 800, 500);
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);

    std::unique_ptr<juce::Component> current;
    std::vector<int> heard;

    // As the editors do: whatever the result, the finished message is not kept.
    const auto show = [&] (const juce::String& text, int id)
    {
        current = EditorMessages::showModal (editor, "Error", "Error", text,
                                             juce::ModalCallbackFunction::create ([&, id] (int)
                                             {
                                                 heard.push_back (id);
                                                 current.reset();
                                             }));
    };

    show ("the first", 1);
    juce::Component::SafePointer<juce::Component> first (current.get());
    show ("the second", 2);
    juce::Component::SafePointer<juce::Component> second (current.get());

    ASSERT_EQ (first, nullptr);
    ASSERT_TRUE (MouseDriver::letTicksPass (50, 4));
    EXPECT_NE (second, nullptr) << "the replaced message's end took the new one";
    EXPECT_TRUE (second != nullptr && second->isShowing() && second->isCurrentlyModal());
    EXPECT_TRUE (heard.empty());

    // Answered, it goes, and the editor hears of it once.
    if (second != nullptr)
        second->exitModalState (0);

    ASSERT_TRUE (MouseDriver::letTicksPass (50, 4));
    EXPECT_EQ (second, nullptr);
    EXPECT_EQ (heard, std::vector<int> { 2 });
}
