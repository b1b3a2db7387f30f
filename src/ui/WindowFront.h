#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class DisplayEventPump;

/** Puts a window of the program that has just been shown on top with the keyboard, when the
    keyboard may be taken (ProgramKeys): at once where it can, else as soon as the window
    manager has mapped it, since the display gives the keyboard only to a mapped window (until
    then the request is made again on a short timer). Where another program has the keyboard
    the window shows without it, asking for the user's attention, and takes it once the user
    comes back to the program; likewise when the user goes to another program before the
    window has them: the requests stop where the keys are no longer the program's. A window
    that closes with the keys hands them to the program's window then on top, before it leaves
    the screen, so that no window manager puts them on another program's window meanwhile.
    What the library itself asks of the keys as windows and modal states come and go passes
    the guard of ProgramKeys, set up as a window shows. While the window shows, the display's
    events left in the display library's queue are handed on (DisplayEventPump). */
class WindowFront : private juce::Timer,
                    private juce::FocusChangeListener
{
public:
    /** takeFocus gives the keyboard to the window's control that should have it first and
        says whether that control has it now; without it the window itself takes it. keepPlace
        puts back a window that the window manager mapped somewhere of its own choosing. */
    WindowFront (juce::Component& window, std::function<bool()> takeFocus = {}, std::function<void()> keepPlace = {});
    ~WindowFront() override;

    /** Call from the window's visibilityChanged as it shows, in place of the library's own
        (libraryShown: the base class's visibilityChanged, which brings the window forward with
        the keys, and which runs only when the keys may be taken). */
    void shown (const std::function<void()>& libraryShown);
    /** Stops (the window hides or goes): called while the window is still on the screen, it
        hands the keys it holds to the program's window then on top. */
    void stop();

    /** True when the window is on the display's keyboard and its keys reach it. */
    bool holdsKeyboard() const;

    /** Whether a control of a window may take the keys now: the window has them already, or it
        may take them (it does not wait for the user and the keys are the program's). */
    static bool mayTakeKeys (juce::Component& control);
    /** True for a window shown without the keys until the user comes back: it enters its modal
        state without taking them, which the library's own modal run would. */
    static bool isWaitingForUser (juce::Component& window);

private:
    void timerCallback() override;
    void globalFocusChanged (juce::Component* focused) override;
    /** The display's keys came into one of the program's windows: each window waiting aside
        that is now on top takes them. */
    static void keysArrivedInTheProgram();
    /** The user came back to the program: a window waiting aside that is on top takes the keys. */
    void userCameBack();
    void bringForward();
    void setWaiting (bool shouldWait);
    /** The keys are the program's (or nobody's) still, as the display says. */
    static bool keysStillTheProgramsOrNobodys();
    /** Gives the keys a closing window holds to the program's window then on top. */
    static void handOverKeys (juce::Component& closing);
    /** Asks for the keys; true once the window has them, and is then put on top. */
    bool attempt();
    bool takeKeys();

    juce::Component& window;
    std::function<bool()> takeFocus;
    std::function<void()> keepPlace;
    std::unique_ptr<DisplayEventPump> pump;
    int attemptsLeft = 0, settlingLeft = 0;
    bool waiting = false;

    JUCE_DECLARE_NON_COPYABLE (WindowFront)
};
