/*
 * Carries out the impulse manager's queue of erases, moves and file writes, one timer tick at a
 * time. A tick updates the progress, takes in a new slot list, handles a drop, or lets runSteps
 * advance once the unit has reported or mStepReady is set. mQueueIndex also holds the phase: below
 * the queue's size, entries are being worked through; at the size, the end of the batch is sent;
 * one above it, the unit's answer is awaited; nonzero with an empty queue, the slot list is
 * awaited. endQueueWait and stopQueue return this shared state to idle.
 */
#include "screens/kr/KRImpulseManager.h"

#include "screens/ManagerScreens.h"
#include "screens/kr/ManagerScreenParts.h"

#include "app/ShellState.h"
#include "device/MainTraitement.h"
#include "device/TransferQueues.h"
#include "files/RegularFile.h"
#include "usb/ReportCodec.h"
#include "usb/TransferEvents.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

namespace
{
    constexpr int cabinetKind = 5;
    constexpr int userImpulseKind = 6;
    // Nominal wait for the unit's answer to the end of the batch and for its slot list.
    constexpr int answerWaitMs = 1000;

    // Slots count from 0 in the queue and from 1 in messages: an erase with slot 0 reads "erase of
    // slot 1". Kinds other than erase and move are worded as a file going to a slot.
    juce::String describe (const TransferOperation& op)
    {
        switch (op.kind)
        {
            case TransferOperation::kindErase: return "erase of slot " + juce::String (op.slot + 1);
            case TransferOperation::kindMove:  return "move of slot " + juce::String (op.sourceSlot + 1) + " to " + juce::String (op.slot + 1);
            default:                           return op.file.getFileName() + " to slot " + juce::String (op.slot + 1);
        }
    }
}

// The close button is switched together with the lists, so the screen cannot be left by it while
// runSteps holds the controls disabled.
void KRImpulseManager::setControlsEnabled (bool enabled)
{
    for (juce::Component* c : { (juce::Component*) &mLocalList, (juce::Component*) &mUnitList,
                                (juce::Component*) &mCabinetButton, (juce::Component*) &mUserButton,
                                (juce::Component*) &mCloseButton })
        c->setEnabled (enabled);
}

// Two timers share this callback, told apart by their ID. The order of the calls matters: the slot
// list is taken in before drops and steps are looked at, and a tick that handles a drop returns
// early, leaving runSteps to a later tick.
void KRImpulseManager::timerCallback (int timerID)
{
    if (timerID == estimateTimerId)
    {
        estimateTick();
        return;
    }

    showWelcomeIfDue();
    followScale();
    showProgress();
    refreshIfListArrived();

    if (mLocalList.mDropped)
    {
        // Items of the unit are never copied to the computer.
        mLocalList.mDropped = false;
        mUnitList.mTargetRows.clear();

        if (mQueue.isEmpty())
            mQueueIndex = 0;

        return;
    }

    if (mUnitList.mDropped)
    {
        handleUnitListDrop();
        return;
    }

    runSteps();
    showDragHints();
    followSelection();

    // The action text is cleared only when nothing can still need it: no drag under way, no queue,
    // and no slot list awaited, which a nonzero mQueueIndex with an empty queue would mean.
    if (! isDragAndDropActive() && mQueue.isEmpty() && mQueueIndex == 0 && mAction.getText().isNotEmpty())
    {
        hideOverlay();
        mAction.setText ({}, juce::dontSendNotification);
    }
}

// Between the last entry and the clearing of the queue neither branch applies, so the bar keeps
// its last value while the unit confirms the batch.
void KRImpulseManager::showProgress()
{
    auto showWidgets = [this] (bool show)
    {
        for (juce::Component* c : { (juce::Component*) &mProgressBar, (juce::Component*) &mFileProgressLabel,
                                    (juce::Component*) &mTotalProgressLabel, (juce::Component*) &mRemainingTimeLabel })
            if (c->isVisible() != show)
                c->setVisible (show);
    };

    if (mQueueIndex < mQueue.size())
    {
        const auto& op = mQueue.getReference (mQueueIndex);
        juce::String text;

        if (op.file != juce::File())
        {
            const int m = mSavedRows.size();
            // Counts files, not queue entries, on the footing that the writes stand at the queue's
            // end. With 3 files behind 2 erases the queue has 5 entries, so index 2 gives 2 + 3 -
            // 5 + 1 = 1, shown as [1/3], and index 4 gives [3/3].
            const int k = mQueueIndex + m - mQueue.size() + 1;
            text = (isUserMode() ? op.file.getFileName() : op.file.getFileNameWithoutExtension())
                 + (m == 0 ? juce::String (" [1/1]") : " [" + juce::String (k) + "/" + juce::String (m) + "]");
        }

        mFileProgressLabel.setText (text, juce::dontSendNotification);
        auto* writer = findUsbWriteThread();
        const double fileProgress = writer != nullptr ? writer->getProgress() : 0.0;
        // Each entry has an equal share, and the current one adds its own fraction: index 2 of 5
        // at half its file gives 2.5 / 5 = 0.5.
        const double total = ((double) mQueueIndex + fileProgress) / (double) mQueue.size();

        // The bar moves only forward, so a reading lower than the last one does not pull it back.
        if (total > mProgress && mProgress < 1.0)
            mProgress = total;

        showWidgets (true);
    }
    else if (mQueue.isEmpty())
    {
        showWidgets (false);
        mProgress = 0.0;
    }
}

bool KRImpulseManager::refreshIfListArrived()
{
    auto* reader = findUsbReadThread();

    // List times are kept per mode, so a list that arrived for another mode does not trigger a
    // rebuild here.
    if (reader == nullptr || reader->listTimes[(size_t) mMode].load() <= mListBuildTime[(size_t) mMode])
        return false;

    buildDeviceList();
    buildLocalList();

    // A list that arrives while steps are still to run (a reconnection) leaves them running:
    // their slots were fixed when they were queued.
    if (mQueueIndex != 0 && (mQueue.isEmpty() || mQueueIndex > mQueue.size()))
    {
        // The text must be taken first, because endQueueWait clears mFailures.
        const auto failed = failureText();
        endQueueWait();

        if (failed.isNotEmpty())
        {
            if (showStopMessage)
                showStopMessage (failed);
        }
    }

    // This follows endQueueWait on purpose: JUCE ignores a triggered click on a disabled button,
    // and the close button is off until the wait ends.
    if (mPendingQueued && mQueue.isEmpty())
    {
        mPendingQueued = false;
        // The click is delivered after this tick has returned, and the screen may be deleted
        // before then; the safe pointer turns null in that case.
        juce::Component::SafePointer<KRImpulseManager> self (this);
        juce::MessageManager::callAsync ([self]
        {
            if (self != nullptr)
                self->mCloseButton.triggerClick();
        });
    }

    return true;
}

void KRImpulseManager::endQueueWait()
{
    mFailures.clear();
    mTransferId = 0;
    mQueueIndex = 0;
    mStepReady = false;
    mQueue.clear();
    mWatchdog.stop();
    setControlsEnabled (true);
    mProgress = 0.0;
    // With the queue already empty, this call takes the branch that hides the progress widgets.
    showProgress();
}

// An entry usually takes more than one pass: one sends its request, and a later one, after the
// unit's report, finds it done and moves mQueueIndex on. Each waiting phase has the watchdog as
// its limit, so a silent unit ends the queue instead of holding the screen.
void KRImpulseManager::runSteps()
{
    auto* reader = findUsbReadThread();
    auto* writer = findUsbWriteThread();

    if (mQueueIndex < mQueue.size())
    {
        if (! ManagerScreens::linkIsUp())
        {
            stopQueue ("The Corvane device was disconnected.");
            return;
        }

        setControlsEnabled (false);
        mEstimate.noteQueueRunning();

        if (reader->operationFinished.load() || mStepReady)
        {
            if (mQueueIndex > 0)
                mEstimate.measureStep (mQueue.getReference (mQueueIndex - 1));

            // Both flags are cleared before runStep. It may set mStepReady again for an entry that
            // needs no report, and a report may arrive from the unit as soon as something is sent;
            // clearing afterwards would lose either one.
            reader->operationFinished = false;
            mStepReady = false;
            mWatchdog.stop();
            showOverlay();
            runStep();
        }
        else if (! watchTransferEnd())
        {
            // A long write stays alive as long as its progress is passed on here; the watchdog is
            // asked only after it has been given the latest value.
            mWatchdog.noteProgress (writer->getProgress());

            if (mWatchdog.hasExpired())
                stopQueue ("The Corvane device did not answer.");
        }

        return;
    }

    if (mQueue.isEmpty())
    {
        // Waiting for the slot list that ends a finished queue.
        if (mQueueIndex != 0 && mWatchdog.hasExpired())
        {
            const auto failed = failureText();
            endQueueWait();
            const juce::String stopText = "The Corvane device did not send its slot list." + (failed.isEmpty() ? juce::String() : "\n\n" + failed);

            if (showStopMessage)
                showStopMessage (stopText);
        }

        return;
    }

    if (! ManagerScreens::linkIsUp())
    {
        stopQueue ("The Corvane device was disconnected.");
        return;
    }

    if (mQueueIndex == mQueue.size())
    {
        mAction.setText ("BUSY", juce::dontSendNotification);
        // Cleared before the message goes out, so that only a report arriving after it counts as
        // the answer to the end of the batch.
        reader->operationFinished = false;
        const uint8_t endOfBatch[] = { ReportCodec::Command::operationDone };
        writer->sendMessage (1, endOfBatch);
        // Moves the index to one above the queue's size, so the message is sent once and the next
        // ticks wait in the branches below.
        ++mQueueIndex;
        mWatchdog.start (answerWaitMs);
    }
    else if (reader->operationFinished.load())
    {
        // The lists stay disabled until the unit's new slot list is shown: rows picked in the
        // list of before would name other items than the user sees, and the rebuild would
        // drop the pick.
        reader->operationFinished = false;
        mStepReady = false;
        // mQueueIndex is left nonzero here. Together with the empty queue it marks the wait for
        // the slot list, which refreshIfListArrived ends.
        mQueue.clear();
        const uint8_t requestList[] = { ReportCodec::Command::requestList, (uint8_t) mMode };
        writer->sendMessage (2, requestList);
        mWatchdog.start (answerWaitMs);
    }
    else if (mWatchdog.hasExpired())
    {
        stopQueue ("The Corvane device did not answer.");
    }
}

// Works on a copy of the entry, which is advanced and stored back before anything is sent. The
// cases that send nothing return early, so the watchdog is started only when an answer is due.
void KRImpulseManager::runStep()
{
    // Forgets the transfer of the step before, or watchTransferEnd would take its end for the end
    // of this one.
    mTransferId = 0;
    auto op = mQueue[mQueueIndex];
    const auto& rows = mUnitList.mRows;
    const bool corrupted = op.kind == TransferOperation::kindErase && juce::isPositiveAndBelow (op.slot, rows.size())
                        && rows.getReference (op.slot).name.trimEnd() == "Corrupted";
    mAction.setText (TransferSteps::memoryStepLabel (op, corrupted), juce::dontSendNotification);
    auto* writer = findUsbWriteThread();
    const auto action = TransferSteps::advanceMemoryStep (op);
    mQueue.set (mQueueIndex, op);

    switch (action)
    {
        case TransferSteps::Action::sendErase:
            writer->requestCabinetErase (op.slot, mMode);
            break;
        case TransferSteps::Action::sendMove:
            writer->requestCabinetMove (op.sourceSlot, op.slot, mMode);
            break;
        case TransferSteps::Action::checkNameAndSendFile:
        {
            auto name = op.deviceName.isEmpty() ? TransferQueues::deviceNameForFile (op.file) : op.deviceName;

            if (! checkDuplicates (name))
            {
                abortWrite();
                return;
            }

            // The name that passed the duplicate check is kept in the entry, so that sendFile uses
            // it instead of deriving one from the file again.
            op.deviceName = name;
            mQueue.set (mQueueIndex, op);

            // On false, failEntry has already moved the queue on, so no watchdog may be started
            // for this entry.
            if (! sendFile (op))
                return;

            break;
        }
        case TransferSteps::Action::sendFile:
            if (! sendFile (op))
                return;

            break;
        case TransferSteps::Action::done:
            markDone();
            return;
        default:
            return;
    }

    mWatchdog.start (TransferSteps::nominalDuration (op.kind, isUserMode()));
}

// Returns true once the write has been handed over, and false after failEntry has recorded the
// reason. The caller must not touch the entry after false, since mQueueIndex already points past
// it.
bool KRImpulseManager::sendFile (TransferOperation& op)
{
    // A write that sends nothing gets no report from the unit: it fails at once, and the
    // rest of the queue goes on.
    const auto quotedName = "\"" + op.file.getFileName() + "\"";
    auto fail = [this] (const juce::String& why)
    {
        failEntry (why);
        return false;
    };

    if (mController == nullptr || ! op.file.existsAsFile())
        return fail (quotedName + " could not be found.");

    const auto name = op.deviceName.isEmpty() ? TransferQueues::deviceNameForFile (op.file) : op.deviceName;
    auto* writer = findUsbWriteThread();
    // The ID from before the write shows whether it began a transfer of its own. If the ID has not
    // changed, mTransferId stays 0 and only the unit's report or the watchdog ends the step.
    const int transferBefore = writer != nullptr ? writer->getLastTransferId() : 0;

    // How the write ends, this screen says with the rest of its queue.
    auto started = [this, writer, transferBefore]
    {
        if (writer != nullptr && writer->getLastTransferId() != transferBefore)
        {
            mTransferId = writer->getLastTransferId();
            TransferEvents::toldByScreen (mTransferId);
        }

        return true;
    };

    if (! isUserMode())
        return mController->writeComputerCabinet (cabinetKind, op.file, mMode, op.slot, name, false)
            ? started() : fail (quotedName + " could not be sent.");

    if (op.file.getFileExtension() == ".kur")
    {
        // Its records are read as it is written; a pipe or a device under its name is not.
        if (RegularFile::open (op.file) == nullptr)
            return fail (quotedName + " could not be read.");

        if (auto* reader = findUsbReadThread())
            reader->operationFinished = false;
    }

    const auto result = mController->writeUserImpulseKR (userImpulseKind, op.file, mMode, op.slot, name, false);
    return result.wasOk() ? started() : fail (result.getErrorMessage());
}

// Records the reason under the entry's index and leaves the entry in the queue, so the indices of
// other failures stay valid. For writes to slots 10, 11 and 12, a failure of the first turns the
// others into 10 and 11. Erases and moves, which carry no file, keep their slots.
void KRImpulseManager::failEntry (const juce::String& reason)
{
    const auto op = mQueue[mQueueIndex];
    mFailures[mQueueIndex] = reason;

    // Nothing took the slot: the later writes each go one slot up, as the unit packs its rows.
    for (int i = mQueueIndex + 1; i < mQueue.size(); ++i)
        if (auto& later = mQueue.getReference (i); later.file != juce::File() && later.slot > op.slot)
            --later.slot;

    mTransferId = 0;
    ++mQueueIndex;
    // A handed-over file that failed is not in the unit: the screen stays.
    mPendingQueued = false;
    // No report is due from the unit: the next step starts at once.
    mStepReady = true;
}

// Returns true when it has dealt with an ended transfer itself, which tells runSteps to leave the
// watchdog alone. A transfer that closed normally gives false, because the unit's own report is
// what completes the step.
bool KRImpulseManager::watchTransferEnd()
{
    const auto ended = mTransferId != 0 ? TransferEvents::find (mTransferId) : std::nullopt;

    if (! ended.has_value() || ended->end == USBThread::TransferEnd::closed)
        return false;

    // A transfer cut for any other reason is one the unit stopped hearing: the link is rebuilt.
    if (ended->end == USBThread::TransferEnd::refused)
        failEntry ("The unit refused \"" + mQueue.getReference (mQueueIndex).file.getFileName() + "\". Nothing was stored.");
    else
        stopQueue ("The Corvane device was disconnected.");

    return true;
}

juce::String KRImpulseManager::failureText() const
{
    if (mFailures.empty())
        return {};

    juce::StringArray lines;

    for (const auto& [index, reason] : mFailures)
        lines.add (reason);

    return "These files could not be written to your Corvane device:\n" + lines.joinIntoString ("\n");
}

// Unlike failEntry, this removes the entry, so mQueueIndex names the following one without being
// raised. Failures recorded earlier have lower indices and still match their entries.
void KRImpulseManager::abortWrite()
{
    mQueue.remove (mQueueIndex);
    runAlert ("Warning", "Transfer aborted!", 0);
    setControlsEnabled (true);
    // Nothing was sent, so no report is due: whatever follows starts at once.
    mStepReady = true;

    if (mQueue.isEmpty())
    {
        // A handed-over file that was refused is not in the unit: the screen stays.
        mFailures.clear();
        mQueueIndex = 0;
        mStepReady = false;
        mPendingQueued = false;
    }
}

void KRImpulseManager::markDone()
{
    ++mQueueIndex;

    // The writer's progress goes back to zero as the index rises. Otherwise a finished file's 1.0
    // would count for the next entry too, and the bar, which never moves back, would keep the
    // excess.
    if (auto* writer = findUsbWriteThread())
        writer->setProgress (0.0f);

    mStepReady = true;
}

// The message is put together from mQueue and mFailures before they are cleared, and shown last,
// when the screen is idle again. An entry counts as done only if its status says so and no failure
// stands under its index.
void KRImpulseManager::stopQueue (const juce::String& reason)
{
    juce::StringArray done, notDone;

    for (int i = 0; i < mQueue.size(); ++i)
    {
        const auto& op = mQueue.getReference (i);
        const auto failed = mFailures.find (i);

        if (op.status == TransferOperation::statusDone && failed == mFailures.end())
            done.add (describe (op));
        else
            notDone.add (describe (op) + (failed != mFailures.end() ? " (" + failed->second + ")" : juce::String()));
    }

    const juce::String stopText = ManagerScreens::stopMessage (reason, done, notDone);

    mFailures.clear();
    mTransferId = 0;
    mQueue.clear();
    mQueueIndex = 0;
    mStepReady = false;
    mPendingQueued = false;
    mWatchdog.stop();
    setControlsEnabled (true);
    mProgress = 0.0;
    showProgress();
    mAction.setText ({}, juce::dontSendNotification);
    hideOverlay();

    if (showStopMessage)
        showStopMessage (stopText);
}

void KRImpulseManager::showDragHints()
{
    if (! mUnitList.mDragOver)
        return;

    const int row = mUnitList.mDropRow;
    juce::String hint;

    if (mUnitList.mDragFromSelf)
    {
        // With row 3 selected, a drop at row 4 is the gap right beneath it and would change
        // nothing, so no hint is given.
        const bool justBelowItself = mUnitList.getNumSelectedRows() == 1 && row == mUnitList.getSelectedRow (0) + 1;

        if (mUnitList.mInsertMode && row >= 0 && ! justBelowItself)
            hint = "MOVE";
    }
    else if (row >= 0)
    {
        if (mUnitList.mInsertMode)
            hint = "INSERT";
        else if (row >= mUnitList.mUsedSlots)
            hint = "ADD";
        else
            hint = "REPLACE";
    }

    mAction.setText (hint, juce::dontSendNotification);
}

void KRImpulseManager::estimateTick()
{
    if (mEmptySlots == 0 && mPendingFile)
    {
        // The flag is cleared and the timer stopped before the notice, so no estimate tick can
        // bring it up a second time while it shows.
        mPendingFile = false;
        stopTimer (estimateTimerId);

        if (showNoSlotNotice)
            showNoSlotNotice ("No available slot, use \"drag and drop\" to replace a file.\n");

        if (mController != nullptr)
            mController->mFileToStore = juce::File();

        startTimer (estimateTimerId, estimateTickMs);
    }

    // Without a new text from the estimate, the label keeps the one it has.
    if (auto text = mEstimate.tick (mQueue, mProgress, isUserMode(), isAutoLoad()))
        mRemainingTimeLabel.setText (*text, juce::dontSendNotification);
}
