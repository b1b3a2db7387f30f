#include "ui/WindowFront.h"

#include "ui/WindowTraces.h"

namespace
{
    constexpr int retryMs = 10;
    // Two seconds of asking: a window manager that has not mapped the window by then never will.
    constexpr int attempts = 200;
    // Once it has the keys, a window manager that focuses another window as it tidies up after
    // the one that closed before may still take them away: watched for half a second more.
    constexpr int settlingChecks = 50;
}

WindowFront::WindowFront (juce::Component& windowToKeep, std::function<bool()> focus)
    : window (windowToKeep), takeFocus (std::move (focus))
{
}

WindowFront::~WindowFront()
{
    stopTimer();
}

void WindowFront::bringForward()
{
    // A drop that asks shows its question while the dragged picture still fades on top.
    WindowTraces::endFadingPictures();
    attemptsLeft = attempts;
    settlingLeft = settlingChecks;
    startTimer (retryMs);

    if (attempt())
        attemptsLeft = 0;
}

void WindowFront::stop()
{
    stopTimer();
}

bool WindowFront::holdsKeyboard() const
{
    auto* peer = window.getPeer();

    if (peer == nullptr || ! window.isShowing() || ! peer->isFocused())
        return false;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused == nullptr || focused == &window || window.isParentOf (focused);
}

void WindowFront::timerCallback()
{
    if (! window.isShowing())
    {
        stopTimer();
        return;
    }

    if (attemptsLeft > 0)
    {
        if (attempt())
            attemptsLeft = 0;
        else if (--attemptsLeft <= 0)
            stopTimer();

        return;
    }

    if (! holdsKeyboard())
        attempt();

    if (--settlingLeft <= 0)
        stopTimer();
}

bool WindowFront::attempt()
{
    if (! window.isShowing() || window.getPeer() == nullptr)
        return false;

    // A window above it keeps its place; this one is asked for again once it is the one on top
    // (shown before its modal run starts, it is blocked until then).
    if (window.isCurrentlyBlockedByAnotherModalComponent())
        return false;

    if (! window.getPeer()->isFocused())
        window.toFront (true);

    if (takeFocus && ! takeFocus())
        return false;

    // Under a window manager the display can give this window the keys while the program's own
    // focus stays on the window that had it (the manager focuses that one again as the last
    // window closes): the keys then reach the window only through its modal state, and its
    // first control never has them. The focus belongs inside the window.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused != nullptr ? ! (focused == &window || window.isParentOf (focused))
                           : ! takeFocus && window.getWantsKeyboardFocus())
        window.grabKeyboardFocus();

    return holdsKeyboard();
}
