// A message that core code sends from a worker (the download thread's "Download error")
// opens over the program's window with the keyboard at once: the first Escape closes it.
#include "support/RealWindowFixture.h"

#include "device/Notifier.h"
#include "ui/DialogRunner.h"

#include <thread>

namespace
{
    class MessageFront : public RealWindowFixture
    {
    };
}

TEST_F (MessageFront, AWorkersMessageIsOnTopWithTheKeysAndTheFirstEscapeClosesIt)
{
    writeReturningUserSettings();
    startProgram();

    struct Seen
    {
        bool shown = false, onTop = false, keys = false, closedByEscape = false;
        juce::String name;
    } seen;

    std::atomic<bool> asked { false };
    // Set before the worker sends, so the script is in place when the message opens.
    DialogRunner::scriptAction ([&seen, &asked] (juce::Component& window)
    {
        seen.shown = window.isShowing();
        seen.name = window.getName();
        seen.onTop = topModalWindow() == &window;
        auto* peer = window.getPeer();
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        // The window must hold the display's focus; a focused component outside it fails the
        // check, while none at all passes.
        seen.keys = peer != nullptr && peer->isFocused()
                 && (focused == nullptr || focused == &window || window.isParentOf (focused));
        // Escape may delete the window: the pointer then turns null, which counts as closed. A
        // window that lives on must no longer be modal, not even beneath another one.
        juce::Component::SafePointer<juce::Component> safe (&window);
        press (juce::KeyPress (juce::KeyPress::escapeKey));
        seen.closedByEscape = safe == nullptr || ! safe->isCurrentlyModal (false);
        // Set last, so the wait below ends only once every field of seen is filled in.
        asked = true;
    });

    std::thread worker ([] { getNotifier().showMessage ("Download error", "An error occured, restart download later."); });
    // This thread is blocked until the worker ends, so the test gets past here only if showMessage
    // returns without needing it.
    worker.join();

    ASSERT_TRUE (waitFor ([&] { return asked.load() && topModalWindow() == nullptr; }));
    EXPECT_EQ (seen.name, "Download error");
    EXPECT_TRUE (seen.shown);
    EXPECT_TRUE (seen.onTop);
    EXPECT_TRUE (seen.keys) << "the message's keys went elsewhere";
    EXPECT_TRUE (seen.closedByEscape) << "the first Escape did nothing";
}
