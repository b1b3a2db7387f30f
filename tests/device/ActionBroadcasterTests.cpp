/*
 * Checks that action messages reach a listener in the order they were sent, whichever thread sent
 * them, and that none arrives once the listener is removed and the broadcaster deleted. Delivery
 * needs the message loop, so each group of checks first runs it for 50 ms.
 */
#include <gtest/gtest.h>

#include "device/VKActionBroadcaster.h"

namespace
{
    struct RecordingListener : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override { received.add (message); }
        juce::StringArray received;
    };
}

TEST (ActionBroadcaster, MessagesArriveInOrderAndNotAfterDeletion)
{
    RecordingListener listener;
    getActionBroadcaster()->addActionListener (&listener);

    broadcastAction ("CheckCabinet");
    broadcastAction ("UsbTimeOut");

    // Sent from another thread, as the USB reader does.
    std::thread ([] { broadcastAction ("1167"); }).join();

    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (listener.received, juce::StringArray ({ "CheckCabinet", "UsbTimeOut", "1167" }));

    // Still queued when the listener goes, because no loop runs in between; the last check expects
    // it to be discarded.
    broadcastAction ("Wait_Abandoned");
    getActionBroadcaster()->removeActionListener (&listener);
    deleteActionBroadcaster();

    // A message sent after the deletion is dropped, not delivered late.
    broadcastAction ("CommandFinOperation");
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (listener.received.contains ("CommandFinOperation"));
    EXPECT_FALSE (listener.received.contains ("Wait_Abandoned"));
}
