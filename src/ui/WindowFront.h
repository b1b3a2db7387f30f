#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Puts a window that has just been shown on top with the keyboard, at once. A window
    manager maps a new window when it gets round to it, and the display gives the keyboard
    only to a mapped window: until then the request is made again on a short timer. */
class WindowFront : private juce::Timer
{
public:
    /** takeFocus gives the keyboard to the window's control that should have it first and
        says whether that control has it now; without it the window itself takes it. */
    WindowFront (juce::Component& window, std::function<bool()> takeFocus = {});
    ~WindowFront() override;

    /** Brings the window forward now; call when it becomes visible. */
    void bringForward();
    /** Stops asking (the window hides). */
    void stop();

    /** True when the window is on the display's keyboard and its keys reach it. */
    bool holdsKeyboard() const;

private:
    void timerCallback() override;
    bool attempt();

    juce::Component& window;
    std::function<bool()> takeFocus;
    int attemptsLeft = 0, settlingLeft = 0;

    JUCE_DECLARE_NON_COPYABLE (WindowFront)
};
