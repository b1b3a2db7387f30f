#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class DisplayEventPump;
class MainComponent;

/** The main window; its content is the main component. */
class RemoteWindow : public juce::DocumentWindow,
                     private juce::Timer
{
public:
    /** closed runs once the close sequence has deleted the content; by default it quits
        the application. */
    explicit RemoteWindow (std::function<void()> closed = {});
    ~RemoteWindow() override;

    /** The close sequence: nothing opens any more, menus and open windows end as cancelled,
        and once the last window's loop has returned, the menu bar and the main component go
        and the program quits. A second press while it runs changes nothing. */
    void closeButtonPressed() override;
    void resized() override;

    /** True from the first press of the close button on. */
    bool isClosing() const noexcept     { return closing; }

private:
    void finishClose();
    void timerCallback() override;

    MainComponent* mMainComponent = nullptr;
    // The screens' timers ask the display where the pointer is, which can leave a click or a
    // key in the display library's queue: handed on at the window's redraw ticks.
    std::unique_ptr<DisplayEventPump> pump;
    std::function<void()> onClosed;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemoteWindow)
};
