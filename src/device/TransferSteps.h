#pragma once

#include "device/TransferOperation.h"

#include <functional>

/** The step tables of the KR-404 managers: what a step sends next, given its kind and status.
    advance() writes the new status into the operation; the screen does what the action says. */
namespace TransferSteps
{
    enum class Action
    {
        none,
        sendErase,          // memory manager [108], preset manager reset [105]
        sendMove,           // memory manager [4, 109], preset manager [104]
        sendCopy,           // preset manager [103]
        checkNameAndSendFile,
        sendFile,
        requestPreset,      // preset manager backup: [107]
        exportPreset,       // preset manager backup: save the received preset, then done
        handOverPresetFile,
        done
    };

    /** Memory manager: erase, move, write, replace. */
    Action advanceMemoryStep (TransferOperation& op);

    /** Preset manager: reset, move, backup, write from a file, copy. */
    Action advancePresetStep (TransferOperation& op);

    /** The action label a step shows while it runs. */
    juce::String memoryStepLabel (const TransferOperation& op, bool slotIsCorrupted);
    juce::String presetStepLabel (const TransferOperation& op);

    /** Nominal duration of a memory manager step in ms, by kind, for cabinets or user files. */
    int nominalDuration (int kind, bool userFiles);

    /** Milliseconds a waiting step may see no report and no progress before it fails:
        twice its nominal duration, at least ten seconds. */
    int stepTimeout (int nominalMs);

    using Clock = std::function<juce::int64()>;

    /** Notices a step that waits for the unit in vain: restarted when a step is sent, kept
        alive by every movement of the writer's progress. */
    class StepWatchdog
    {
    public:
        explicit StepWatchdog (Clock clockToUse = {});

        void start (int nominalMs);
        void stop();
        /** Reports the writer's progress; a change counts as life. */
        void noteProgress (double progress);
        bool isRunning() const { return running; }
        bool hasExpired() const;

    private:
        Clock clock;
        bool running = false;
        juce::int64 lastActivity = 0;
        int limitMs = 0;
        double lastProgress = -1.0;
    };
}
