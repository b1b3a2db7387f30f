#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/** The main window's menu bar: the names of a menu bar model along the window's top, each
    opening the model's menu in the program's own menu window (juce::CorvPopupMenu).

    A click on a name opens its menu; a click on the open name, or on the bar beside the names,
    closes it; while a menu is open the pointer moving onto another name, or Left and Right,
    opens that one instead (a pointer resting on a name, reported again, opens nothing). Only
    the user closes a menu: the window manager's answers to the window's activation (on Linux
    every click asks for it), a restack or a resize of the window when another screen replaces
    the one shown, wherever the pointer rests, or a screen taking the keyboard leave it open.
    A menu also closes when another program takes the keyboard, and leaves it there, and when
    the user minimises the window or moves it away from under the menu.

    It is drawn as the library's bar is (the look and feel draws a MenuBarComponent), but none
    of the library bar's behaviour runs. Message thread only. */
class CorvMenuBar : public juce::MenuBarComponent
{
public:
    explicit CorvMenuBar (juce::MenuBarModel* model);
    ~CorvMenuBar() override;

    /** Opens the menu at that index, closing another; -1 closes the open one. */
    void openMenu (int index);
    /** The index of the open menu, or -1. */
    int getOpenMenuIndex() const noexcept     { return openIndex; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void handleCommandMessage (int commandId) override;
    void menuBarItemsChanged (juce::MenuBarModel*) override;
    void menuCommandInvoked (juce::MenuBarModel*, const juce::ApplicationCommandTarget::InvocationInfo&) override {}

private:
    class NameComponent;

    /** Calls back on the message thread at a fixed period while started. */
    struct Ticker : private juce::Timer
    {
        std::function<void()> onTick;
        using juce::Timer::startTimer;
        using juce::Timer::stopTimer;
        ~Ticker() override { stopTimer(); }

    private:
        void timerCallback() override { onTick(); }
    };

    int getIndexAt (juce::Point<int> position) const;
    void setHighlighted (int index);
    void menuClosed (int opening, int index, int result);
    void repaintName (int index);
    void followKeyboardOwner();
    /** Notes where the pointer is on the bar; true when that is not where it was last seen. */
    bool pointerMovedTo (juce::Point<int> position);

    std::vector<std::unique_ptr<NameComponent>> names;
    int openIndex = -1, highlightedIndex = -1;
    // Each opening is told from the others: the end of a menu another one replaced changes nothing.
    int openings = 0, currentOpening = 0;
    // The choice made, handed to the model once the menu's window has gone.
    int chosenItem = 0, chosenMenu = -1;
    std::optional<juce::Point<int>> lastPointerPosition;
    Ticker keyboardWatch;
    bool hadKeyboard = false;
    int ticksWithoutKeyboard = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvMenuBar)
};
