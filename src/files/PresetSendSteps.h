#pragma once

#include <juce_core/juce_core.h>

class USBThread;

/** The steps by which a preset goes to the unit. The writer keeps one pending
    request per kind and the newest replaces an unsent one, so each step waits
    (bounded) until the writer has taken the previous request before it queues
    the next one of the same kind. */
namespace PresetSendSteps
{
    inline constexpr int takeTimeoutMs = 500;

    /** The writer when its link is up; null, with a log line naming the sender, otherwise. */
    USBThread* connectedWriter (const char* sender);

    /** Waits up to takeTimeoutMs until the writer has taken every request of the
        preset (name, block, the given command), then pauses pauseMs. False, with a log
        line, when the writer did not take them in time, or at once when its link drops. */
    bool waitTaken (USBThread& writer, int commandCode, int pauseMs, const char* sender);

    /** The 58 bytes of a cabinet name as the unit takes them: low 8 bits, zero-padded. */
    void copyCabinetName (const juce::String& name, uint8_t* destination);
}
