#include "ui/WindowFront.h"

#include "ui/DisplayEventPump.h"
#include "ui/ProgramKeys.h"
#include "ui/WindowTraces.h"

namespace
{
    constexpr int retryMs = 10;
    // Two seconds of asking: a window manager that has not mapped the window by then never will.
    constexpr int attempts = 200;
    // Once it has the keys, a window manager that focuses another window as it tidies up after
    // the one that closed before may still take them away: watched for half a second more.
    constexpr int settlingChecks = 50;

    /** The fronts of the windows that exist, to find a control's. */
    juce::Array<WindowFront*>& liveFronts()
    {
        static juce::Array<WindowFront*> fronts;
        return fronts;
    }

    /** A window of the program, other than the one that closes, that shows and takes keys (a
        menu's window takes none). */
    bool canHoldKeys (juce::Component* candidate, const juce::Component& closing)
    {
        auto* peer = candidate != nullptr ? candidate->getPeer() : nullptr;
        constexpr int keyless = juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses;

        return candidate != &closing && peer != nullptr && candidate->isShowing() && (peer->getStyleFlags() & keyless) == 0;
    }

    /** The program's window on top once closing has gone: the modal one the keys answer, else
        the frontmost (the main window). */
    juce::Component* windowOnTopBesides (const juce::Component& closing)
    {
        for (int i = 0; i < juce::Component::getNumCurrentlyModalComponents(); ++i)
            if (auto* modal = juce::Component::getCurrentlyModalComponent (i))
                if (auto* top = modal->getTopLevelComponent(); canHoldKeys (top, closing))
                    return top;

        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* candidate = desktop.getComponent (i); canHoldKeys (candidate, closing))
                return candidate;

        return nullptr;
    }
}

WindowFront::WindowFront (juce::Component& windowToKeep, std::function<bool()> focus, std::function<void()> place)
    : window (windowToKeep), takeFocus (std::move (focus)), keepPlace (std::move (place))
{
    liveFronts().add (this);
}

WindowFront::~WindowFront()
{
    stop();
    liveFronts().removeFirstMatchingValue (this);
}

void WindowFront::shown (const std::function<void()>& libraryShown)
{
    // A drop that asks shows its question while the dragged picture still fades on top.
    WindowTraces::endFadingPictures();
    pump = std::make_unique<DisplayEventPump> (window);
    ProgramKeys::guardRequests();
    ProgramKeys::setKeysArrivedHandler (&WindowFront::keysArrivedInTheProgram);

    setWaiting (window.getPeer() != nullptr && ! ProgramKeys::mayTake());

    if (waiting)
    {
        // Mapped as it becomes visible, by the window manager, without the keys; it only
        // needs its place kept until then.
        attemptsLeft = attempts;
        settlingLeft = 0;
        startTimer (retryMs);
        return;
    }

    libraryShown();
    bringForward();
}

void WindowFront::bringForward()
{
    attemptsLeft = attempts;
    settlingLeft = settlingChecks;
    startTimer (retryMs);

    if (attempt())
        attemptsLeft = 0;
}

bool WindowFront::attempt()
{
    if (! takeKeys())
        return false;

    // The window manager can give the keys without raising the window (the program asked for
    // another window's front a moment before): the window that has them is the one on top.
    ProgramKeys::raise (*window.getPeer());
    return true;
}

void WindowFront::stop()
{
    stopTimer();

    if (pump == nullptr)
        return;

    // Asked while the window is still on the screen (the library takes it away after this): the
    // keys it holds go to the program's window then on top, not wherever the window manager puts
    // them once it has gone, another program's window among them.
    auto* peer = window.getPeer();
    const auto heldKeys = peer != nullptr && ! waiting && peer->isFocused();
    DisplayEventPump::handOnWhatWaits();

    setWaiting (false);
    pump.reset();

    if (heldKeys)
        handOverKeys (window);
}

void WindowFront::handOverKeys (juce::Component& closing)
{
    auto* next = windowOnTopBesides (closing);

    if (next == nullptr)
        return;

    WindowFront* nextFront = nullptr;

    for (auto* front : liveFronts())
        if (&front->window == next && front->pump != nullptr)
            nextFront = front;

    // The window the user comes back to is theirs, however it was shown.
    if (nextFront != nullptr)
        nextFront->setWaiting (false);

    // The display's keys at once, while the closing window still holds them; the window's own
    // focus follows them to the control that had it.
    if (auto* peer = next->getPeer())
        peer->grabFocus();

    DisplayEventPump::handOnWhatWaits();

    // A window of the program's own comes on top, its first control with the keys, and keeps
    // them through the window manager's tidying after the one that closed.
    if (nextFront != nullptr)
        nextFront->bringForward();
}

bool WindowFront::holdsKeyboard() const
{
    auto* peer = window.getPeer();

    if (peer == nullptr || ! window.isShowing() || ! peer->isFocused())
        return false;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused == nullptr || focused == &window || window.isParentOf (focused);
}

bool WindowFront::mayTakeKeys (juce::Component& control)
{
    // The peer's question waits for the display's reply, as ProgramKeys' do: what it leaves
    // queued is handed on.
    auto* peer = control.getPeer();
    const auto focused = peer != nullptr && peer->isFocused();
    DisplayEventPump::handOnWhatWaits();

    return focused || (! isWaitingForUser (*control.getTopLevelComponent()) && ProgramKeys::mayTake());
}

bool WindowFront::isWaitingForUser (juce::Component& window)
{
    for (auto* front : liveFronts())
        if (front->waiting && &front->window == &window)
            return true;

    return false;
}

void WindowFront::setWaiting (bool shouldWait)
{
    if (waiting == shouldWait)
        return;

    waiting = shouldWait;

    if (auto* peer = window.getPeer())
        ProgramKeys::setShownAside (*peer, waiting);

    // The user's coming back to the program shows as the keys arriving in one of its windows.
    if (waiting)
        juce::Desktop::getInstance().addFocusChangeListener (this);
    else
        juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void WindowFront::globalFocusChanged (juce::Component* focused)
{
    // The program has the keys again (a window of its own has them), or the user came to this
    // window itself. A window above this one keeps them: this one waits until it is on top.
    // The display says whose the keys are: the library's own focus may still be on the window
    // that had them before the user went to another program.
    if (focused != nullptr)
        userCameBack();
}

void WindowFront::keysArrivedInTheProgram()
{
    // The library's focus can miss them: its window took them and lost them again before it
    // read the events, and it still holds the window for focused as they come back.
    for (auto* front : juce::Array<WindowFront*> (liveFronts()))
        if (liveFronts().contains (front) && front->waiting)
            front->userCameBack();
}

void WindowFront::userCameBack()
{
    if (! waiting || ! window.isShowing() || window.isCurrentlyBlockedByAnotherModalComponent()
        || ! ProgramKeys::areTheProgramsOrNobodys())
        return;

    setWaiting (false);

    // Nothing of the window focused yet: the keys it has reach none of its controls.
    if (! holdsKeyboard() || juce::Component::getCurrentlyFocusedComponent() == nullptr)
        bringForward();
}

void WindowFront::timerCallback()
{
    if (! window.isShowing())
    {
        stopTimer();
        return;
    }

    if (waiting)
    {
        if (keepPlace)
            keepPlace();

        if (ProgramKeys::isMapped (*window.getPeer()) || --attemptsLeft <= 0)
            stopTimer();

        return;
    }

    // Asked for, and taken back from the window manager's tidying, only while the keys are the
    // program's: a user gone to another program before the window had them keeps them there,
    // and the window waits aside for the user to come back.
    if (! keysStillTheProgramsOrNobodys())
    {
        if (attemptsLeft > 0)
            setWaiting (true);
        else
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

bool WindowFront::keysStillTheProgramsOrNobodys()
{
    // The display is asked each time: the library's own word (Process::isForegroundProcess) is
    // set as it sends its request for the keys, and by focus events it does not check, so it
    // still says the keys are the program's once the user has taken them to another program.
    return ProgramKeys::areTheProgramsOrNobodys();
}

bool WindowFront::takeKeys()
{
    if (! window.isShowing() || window.getPeer() == nullptr)
        return false;

    // A window above it keeps its place; this one is asked for again once it is the one on top
    // (shown before its modal run starts, it is blocked until then).
    if (window.isCurrentlyBlockedByAnotherModalComponent())
        return false;

    if (keepPlace)
        keepPlace();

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

