/*
 * Drives a queued operation through its statuses and limits how long a step may stay silent. Each
 * advance call reads the kind and status, sets the next status and returns the action its caller
 * has to carry out, so it should be called again only once that action has ended. StepWatchdog
 * works apart from the operation: start() arms it with a nominal duration, noteProgress() extends
 * it, and hasExpired() is polled until stop().
 */
#include "device/TransferSteps.h"

#include "usb/LinkClock.h"

namespace TransferSteps
{
    namespace
    {
        Action moveTo (TransferOperation& op, int status, Action action)
        {
            op.status = status;
            return action;
        }

        Action finish (TransferOperation& op)
        {
            op.status = TransferOperation::statusDone;
            return Action::done;
        }

        constexpr int minimumTimeoutMs = 10000;
    }

    // An erase goes from status 1 to 2 with sendErase, then to 5 with done. A pair of kind and
    // status not listed here, such as the default status 0 or a finished step, returns none and
    // leaves the operation untouched.
    Action advanceMemoryStep (TransferOperation& op)
    {
        using T = TransferOperation;

        switch (op.kind)
        {
            case T::kindErase:
                if (op.status == T::statusQueued)    return moveTo (op, T::statusEraseSent, Action::sendErase);
                if (op.status == T::statusEraseSent) return finish (op);
                break;
            case T::kindMove:
                if (op.status == T::statusQueued)    return moveTo (op, T::statusMoveSent, Action::sendMove);
                if (op.status == T::statusMoveSent)  return finish (op);
                break;
            case T::kindWrite:
                if (op.status == T::statusQueued)    return moveTo (op, T::statusWriteSent, Action::checkNameAndSendFile);
                if (op.status == T::statusWriteSent) return finish (op);
                break;
            case T::kindReplace:
                if (op.status == T::statusQueued)    return moveTo (op, T::statusEraseSent, Action::sendErase);
                // Steps from TransferQueues::replaceFiles() enter here, as they start at
                // statusEraseSent; their first action is therefore the file and not another erase.
                if (op.status == T::statusEraseSent) return moveTo (op, T::statusWriteSent, Action::sendFile);
                if (op.status == T::statusWriteSent) return finish (op);
                break;
            default:
                break;
        }

        return Action::none;
    }

    Action advancePresetStep (TransferOperation& op)
    {
        using T = TransferOperation;

        switch (op.kind)
        {
            case T::kindErase:
            case T::kindMove:
                return advanceMemoryStep (op);
            case T::kindCopy:
                // A copy borrows statusMoveSent as its sent state, so that status alone does not
                // tell a copy from a move.
                if (op.status == T::statusQueued)    return moveTo (op, T::statusMoveSent, Action::sendCopy);
                if (op.status == T::statusMoveSent)  return finish (op);
                break;
            case T::kindWrite:
                if (op.status == T::statusQueued)    return moveTo (op, T::statusWriteSent, Action::requestPreset);
                // The screen marks the backup done itself once the export has run.
                if (op.status == T::statusWriteSent) return Action::exportPreset;
                break;
            case T::kindReplace:
                if (op.status == T::statusQueued)    return moveTo (op, T::statusWriteSent, Action::handOverPresetFile);
                if (op.status == T::statusWriteSent) return finish (op);
                break;
            default:
                break;
        }

        return Action::none;
    }

    juce::String memoryStepLabel (const TransferOperation& op, bool slotIsCorrupted)
    {
        switch (op.kind)
        {
            case TransferOperation::kindErase:   return slotIsCorrupted ? "CLEANING..." : "ERASING...";
            case TransferOperation::kindMove:    return "MOVING...";
            case TransferOperation::kindWrite:
            case TransferOperation::kindReplace: return "WRITING...";
            default:                             return {};
        }
    }

    juce::String presetStepLabel (const TransferOperation& op)
    {
        switch (op.kind)
        {
            case TransferOperation::kindErase: return "ERASING...";
            case TransferOperation::kindMove:  return "MOVING...";
            case TransferOperation::kindWrite:
            case TransferOperation::kindReplace:
            case TransferOperation::kindCopy:  return "WRITING...";
            default:                           return {};
        }
    }

    int nominalDuration (int kind, bool userFiles)
    {
        static constexpr int cabinets[] = { 4500, 650, 30000, 30000 };
        static constexpr int userImpulses[] = { 3500, 650, 7200, 7200 };

        // The tables are indexed by kind, in the order erase, move, write, replace. A copy (4) has
        // no entry and gets 0, which stepTimeout() turns into the minimum.
        if (kind < 0 || kind > 3)
            return 0;

        return userFiles ? userImpulses[kind] : cabinets[kind];
    }

    int stepTimeout (int nominalMs)
    {
        // A move of 650 ms would give 1300 and is raised to 10000; a cabinet write of 30000 gives
        // 60000.
        return juce::jmax (minimumTimeoutMs, 2 * nominalMs);
    }

    //==============================================================================
    StepWatchdog::StepWatchdog (Clock clockToUse)
        : clock (clockToUse ? std::move (clockToUse) : Clock (&LinkClock::nowMs))
    {
    }

    void StepWatchdog::start (int nominalMs)
    {
        running = true;
        limitMs = stepTimeout (nominalMs);
        lastActivity = clock();
        // A negative value means that no progress has been reported since the start.
        lastProgress = -1.0;
    }

    void StepWatchdog::stop()
    {
        running = false;
    }

    void StepWatchdog::noteProgress (double progress)
    {
        if (running && progress != lastProgress)
        {
            // The first report only sets the baseline and does not extend the time. After 0.0, a
            // report of 0.1 restarts the wait, but repeating 0.1 does not, so a stalled transfer
            // still expires.
            if (lastProgress >= 0.0)
                lastActivity = clock();

            lastProgress = progress;
        }
    }

    bool StepWatchdog::hasExpired() const
    {
        // With a limit of 60000, a silence of 60000 ms is still in time and 60001 is not. Expiry
        // does not disarm the watchdog; that takes stop().
        return running && clock() - lastActivity > limitMs;
    }
}
