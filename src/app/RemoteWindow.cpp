#include "app/RemoteWindow.h"
#include "app/MainComponent.h"
#include "device/AppState.h"
#include "ui/DialogRunner.h"

namespace
{
    constexpr int windowLeft = 10;
    constexpr int windowTop = 30;
    constexpr int quitSettleMs = 5;
    constexpr int closeRetryMs = 5;
    // A loop that does not end within about a second no longer holds the close back.
    constexpr int maxCloseRetries = 200;
}

RemoteWindow::RemoteWindow()
    : juce::DocumentWindow ("Corvane Duzude KR404", juce::Colours::lightgrey, juce::DocumentWindow::allButtons, true)
{
    mMainComponent = new MainComponent (this);
    setContentOwned (mMainComponent, true);
    setMenuBar (mMainComponent);
    setTopLeftPosition (windowLeft, windowTop);
    setUsingNativeTitleBar (true);
    setVisible (true);
}

RemoteWindow::~RemoteWindow()
{
    setMenuBar (nullptr);
    clearContentComponent();
}

void RemoteWindow::closeButtonPressed()
{
    if (mMainComponent == nullptr)
        return;

    // Code waits after each open window's loop, in screens that closing deletes: the loops
    // end as cancelled first, and the window closes once they have all returned.
    if (DialogRunner::getLoopDepth() > 0 && closeRetries < maxCloseRetries)
    {
        ++closeRetries;
        DialogRunner::endAllLoops();

        juce::Timer::callAfterDelay (closeRetryMs, [safe = juce::Component::SafePointer<RemoteWindow> (this)]
        {
            if (safe != nullptr)
                safe->closeButtonPressed();
        });

        return;
    }

    setMenuBar (nullptr);
    setQuitting();

    // Threads and timers that poll the flag see it before anything goes away.
    juce::Thread::sleep (quitSettleMs);

    clearContentComponent();
    mMainComponent = nullptr;

    juce::JUCEApplication::quit();
}

namespace
{
    constexpr int settleRepaintDelayMs = 150;
}

void RemoteWindow::resized()
{
    juce::DocumentWindow::resized();

    // The window follows its content's size. The library asks for the repaint of a grown
    // window before the native window has its new size, and clips it to the old one: the
    // new part would stay unpainted until something else asks. Now the size is known.
    repaint();

    // The display may still be taking the new size (or the area under a menu that closed
    // while it did): ask once more when it has settled.
    juce::Timer::callAfterDelay (settleRepaintDelayMs, [safe = juce::Component::SafePointer<RemoteWindow> (this)]
    {
        if (safe != nullptr)
            safe->repaint();
    });
}
