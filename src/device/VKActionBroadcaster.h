#pragma once

#include <juce_events/juce_events.h>

/** The single broadcaster that carries short action texts from worker threads
    to the controller on the message thread. */
class VKActionBroadcaster : public juce::ActionBroadcaster
{
public:
    ~VKActionBroadcaster() override = default;
};

/** The broadcaster, created on first use. Null once it has been deleted. */
VKActionBroadcaster* getActionBroadcaster();

/** Sends the text to the broadcaster's listeners; dropped after shut-down. */
void broadcastAction (const juce::String& message);

/** Closes the broadcaster for good and deletes it. A send running on another
    thread finishes before the deletion; later sends are dropped. */
void deleteActionBroadcaster();
