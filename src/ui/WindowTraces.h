#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What a closed window leaves on the screen. */
namespace WindowTraces
{
    /** Draws the program's windows again, at once, where a window that has just closed covered
        them (an area in screen coordinates): the display's own request for it waits for the
        message loop, which the work that follows a closed window may hold for seconds. Once the
        message loop has been told to end (the program quits) nothing is drawn any more. */
    void repaintUnder (juce::Rectangle<int> screenArea);

    /** For a window going away: when shownArea says it was shown, what it covers now (the user
        may have moved it) is drawn again at once and once more after the display has taken it
        away, and shownArea is emptied. */
    void repaintUnderClosing (juce::Component& window, juce::Rectangle<int>& shownArea);

    /** Ends at once the pictures still fading after a drag-and-drop (and any other fade of
        the library's animator): they stay on top of every window while they fade, so a
        question a drop asks would show under them. What they covered is drawn again. */
    void endFadingPictures();

    /** The library's message box, shown without waiting for its answer (MessageBoxWindow): on
        top with the keys where the program has them, else aside; once it closes, what it covered
        is drawn again. While the program closes it does not open: the message goes to the log. */
    void showMessageBoxAsync (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                              juce::Component* over = nullptr);
}
