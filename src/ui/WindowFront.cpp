#include "ui/WindowFront.h"

#include "ui/WindowTraces.h"

namespace
{
    constexpr int retryMs = 10;
    // Two seconds of asking: a window manager that has not mapped the window by then never will.
    constexpr int attempts = 200;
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

    if (attempt())
        stopTimer();
    else
        startTimer (retryMs);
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
    if (attempt() || --attemptsLeft <= 0 || ! window.isShowing())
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

    if (takeFocus)
        return takeFocus() && holdsKeyboard();

    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if ((focused == nullptr || ! (focused == &window || window.isParentOf (focused))) && window.getWantsKeyboardFocus())
        window.grabKeyboardFocus();

    return holdsKeyboard();
}
