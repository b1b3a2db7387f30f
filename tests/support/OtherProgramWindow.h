#pragma once

#include <juce_graphics/juce_graphics.h>

/** A window of another program on the test's display, as a terminal the user types in: a plain
    window on a display connection of its own (so another client for the display), which keeps
    the text of the keys that reach it. */
class OtherProgramWindow
{
public:
    /** Opens the window at that place on the screen; isOpen() says whether it could. */
    explicit OtherProgramWindow (juce::Rectangle<int> area);
    ~OtherProgramWindow();

    bool isOpen() const noexcept        { return window != 0; }
    unsigned long getId() const noexcept { return window; }
    juce::Rectangle<int> getArea() const noexcept { return area; }

    /** Mapped by the window manager and drawn on the screen. */
    bool isViewable() const;
    /** The display's keyboard is on this window. */
    bool hasKeys() const;
    /** What was typed into it so far, Return as a line break. */
    juce::String typed();

private:
    struct _XDisplay* display = nullptr;
    unsigned long window = 0;
    juce::Rectangle<int> area;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE (OtherProgramWindow)
};
