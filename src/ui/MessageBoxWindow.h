#pragma once

#include "ui/WindowFront.h"

/** The library's message box, with its one "OK" (Return and Escape), shown without waiting for
    its answer and deleted once answered. It comes forward as the program's other windows do
    (WindowFront): on top with the keys where the program has them, else aside, asking for the
    user's attention. What it covered is drawn again as it goes.

    It is laid out by the program rather than by the library, whose box grows with its text to
    most of the screen's width, cuts a long text (at 2048 characters and at the screen's height)
    and draws its picture over the first lines: here the picture has a column of its own, the box
    is never wider than maxWidth, and a text taller than maxTextHeight scrolls, whole. The box
    stays centred on the program's window, which may change its size under it (a pulled unit
    brings the smaller idle view), until the user moves it. */
class MessageBoxWindow : public juce::AlertWindow,
                         private juce::ComponentListener
{
public:
    /** Opens a box centred over the window of the component that asks (with none, over the
        active window). */
    static void show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                      juce::Component* over);

    MessageBoxWindow (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                      juce::Component* over);
    ~MessageBoxWindow() override;

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;
    void mouseDrag (const juce::MouseEvent& e) override;

    /** The message as shown: all of it, scrolling where it is taller than the box lets it be. */
    juce::TextEditor& getMessageView() noexcept     { return messageView; }
    /** Where the picture is drawn, in the box's own coordinates (empty without one). */
    juce::Rectangle<int> getPictureArea() const;

    static constexpr int minWidth = 350;
    static constexpr int maxWidth = 560;
    static constexpr int maxTextHeight = 300;
    /** Kept free between the box and the screen's edges. */
    static constexpr int screenMargin = 12;

private:
    void layOut();
    void centreOnProgramWindow();
    juce::Rectangle<int> screenArea() const;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component& component) override;

    juce::String fullMessage;
    juce::TextEditor messageView;
    juce::Component::SafePointer<juce::Component> programWindow;
    bool movedByUser = false;
    WindowFront front { *this, {}, [this] { centreOnProgramWindow(); } };
    juce::Rectangle<int> shownArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageBoxWindow)
};
