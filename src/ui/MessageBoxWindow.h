#pragma once

#include "ui/WindowFront.h"

/** The library's message box, with its one "OK" (Return and Escape), shown without waiting for
    its answer and deleted once answered. It comes forward as the program's other windows do
    (WindowFront): on top with the keys where the program has them, else aside, asking for the
    user's attention. What it covered is drawn again as it goes. */
class MessageBoxWindow : public juce::AlertWindow
{
public:
    /** Opens a box centred over the component that asks (with none, over the active window). */
    static void show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                      juce::Component* over);

    MessageBoxWindow (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                      juce::Component* over);
    ~MessageBoxWindow() override;

    void visibilityChanged() override;

private:
    WindowFront front { *this };
    juce::Rectangle<int> shownArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageBoxWindow)
};
