#include "app/RemoteWindow.h"
#include "app/MainComponent.h"
#include "device/AppState.h"
#include "ui/CorvMenuBar.h"
#include "ui/CorvPopupMenu.h"
#include "ui/DialogRunner.h"
#include "ui/DisplayEventPump.h"
#include "ui/ProgramKeys.h"

namespace
{
    constexpr int windowLeft = 10;
    constexpr int windowTop = 30;
    constexpr int quitSettleMs = 5;
    constexpr int settleRepaintDelayMs = 150;
}

RemoteWindow::RemoteWindow (std::function<void()> closed)
    : juce::DocumentWindow ("Corvane Duzude KR404", juce::Colours::lightgrey, juce::DocumentWindow::allButtons, true),
      onClosed (std::move (closed))
{
    if (! onClosed)
        onClosed = [] { juce::JUCEApplication::quit(); };

    mMainComponent = new MainComponent (this);
    setContentOwned (mMainComponent, true);
    setMenuBar (mMainComponent);
    // The bar of the program's own, whose menus only the user closes (see CorvMenuBar).
    setMenuBarComponent (new CorvMenuBar (mMainComponent));
    setTopLeftPosition (windowLeft, windowTop);
    setUsingNativeTitleBar (true);
    pump = std::make_unique<DisplayEventPump> (*this);
    setVisible (true);
    // From the first window on, nothing the library does as windows come and go takes the keys
    // from another program.
    ProgramKeys::guardRequests();
}

RemoteWindow::~RemoteWindow()
{
    stopTimer();
    pump.reset();
    setMenuBar (nullptr);
    clearContentComponent();
}

void RemoteWindow::closeButtonPressed()
{
    if (mMainComponent == nullptr || closing)
        return;

    closing = true;

    // Nothing opens any more; threads and timers that poll the flag stop their work.
    setQuitting();
    juce::PopupMenu::dismissAllActiveMenus();
    juce::CorvPopupMenu::dismissAllActiveMenus();

    // Code waits after each open window's loop, in screens that closing deletes: the loops
    // end as cancelled, and the window closes once the last of them has returned, however
    // long that takes.
    DialogRunner::endAllLoops();
    DialogRunner::callWhenAllLoopsEnd ([safe = juce::Component::SafePointer<RemoteWindow> (this)]
    {
        if (safe != nullptr)
            safe->finishClose();
    });
}

void RemoteWindow::finishClose()
{
    stopTimer();
    setMenuBar (nullptr);

    // Threads and timers that poll the flag see it before anything goes away.
    juce::Thread::sleep (quitSettleMs);

    clearContentComponent();
    mMainComponent = nullptr;

    onClosed();
}

void RemoteWindow::resized()
{
    juce::DocumentWindow::resized();

    // The window follows its content's size. The library asks for the repaint of a grown
    // window before the native window has its new size, and clips it to the old one: the
    // new part would stay unpainted until something else asks. Now the size is known.
    repaint();

    // The display may still be taking the new size (or the area under a menu that closed
    // while it did): ask once more when it has settled. The window's own timer, so that
    // nothing of it outlives the window.
    if (! closing)
        startTimer (settleRepaintDelayMs);
}

void RemoteWindow::timerCallback()
{
    stopTimer();
    repaint();
}
