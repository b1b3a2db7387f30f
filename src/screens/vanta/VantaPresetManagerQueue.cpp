/*
 * Turns drops on the unit's list into a queue of transfer steps and carries that queue out from
 * the component's timer. timerCallback hands a fresh drop to handleDrop, which asks its questions
 * and builds the queue; otherwise it lets stepQueue look for the unit's answer in the flags of the
 * USB reader. Once an answer is there, or mStepReady says that none is needed, actOnEntry performs
 * the next action of the entry at mStepIndex through the USB writer or the file callbacks. A
 * running queue ends in the closing phase of stepQueue or in stopQueue, and both reset the index
 * along with it.
 */
#include "screens/vanta/VantaPresetManager.h"

#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "device/MainTraitement.h"
#include "device/TransferQueues.h"
#include "files/PresetFileCheck.h"
#include "screens/ManagerScreens.h"
#include "ui/DialogRunner.h"
#include "usb/LinkClock.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

namespace
{
    constexpr uint8_t endOfBatch = 14;
    constexpr uint8_t requestPresetNames = 9;
    constexpr uint8_t requestPreset = 107;
    // Nominal wait of one preset step: the watchdog gives it its ten-second floor.
    constexpr int presetStepMs = 1000;

    juce::Array<int> slotsOf (const ListItemArray& rows)
    {
        juce::Array<int> slots;

        for (auto& row : rows)
            slots.add (row.slot);

        return slots;
    }
}

bool VantaPresetManager::linkIsUp() const
{
    return ManagerScreens::linkIsUp();
}

void VantaPresetManager::timerCallback()
{
    showWelcomeIfDue();

    if (auto* main = findMainComponent (this); main != nullptr && main->uiScale != mScale)
    {
        mScale = main->uiScale;
        resized();
    }

    treeDuties();
    const int n = mQueue.size();

    // The bar shows the share of entries already passed, so index 3 of 12 gives 0.25. It is hidden
    // once the queue is empty, not when the index reaches n, which keeps it up through the closing
    // phase.
    if (mStepIndex < n)
    {
        mProgress = (double) mStepIndex / (double) n;

        if (! mProgressBar.isVisible())
        {
            mProgressBar.setVisible (true);
            mTotalProgressLabel.setVisible (true);
        }
    }
    else if (n == 0 && mProgressBar.isVisible())
    {
        mProgressBar.setVisible (false);
        mTotalProgressLabel.setVisible (false);
    }

    // The exchange reads and clears the flag in one step: one report rebuilds the list once, and a
    // report that comes in during the rebuild stays for the next tick.
    if (auto* reader = findUsbReadThread(); reader != nullptr && reader->namesComplete.exchange (false))
        buildDeviceList();

    if (mDeviceList.mDropped && mDeviceList.mDropRow >= 0)
    {
        // handleDrop runs the first step of the queue it builds, so the tick ends here; going on
        // to stepQueue could take a second step at once.
        handleDrop();
        return;
    }

    stepQueue();

    if (mDeviceList.mDragOver && mDeviceList.mDropRow >= 0)
    {
        if (mDeviceList.mDragFromSelf)
            mAction.setText (mDeviceList.mInsertMode ? "MOVE" : "REPLACE", juce::dontSendNotification);
        else
            mAction.setText (mDeviceList.mInsertMode ? "INSERT" : "REPLACE", juce::dontSendNotification);
    }

    // Restores the idle view after a drag that led to nothing or a queue that ran to its end. The
    // label doubles as the marker for this: it is emptied here, so the cleanup does not repeat on
    // every tick.
    if (! isDragAndDropActive() && mQueue.isEmpty() && mAction.getText().isNotEmpty())
    {
        hideOverlay();
        mAction.setText ({}, juce::dontSendNotification);
        setDeviceListEnabled (true);
    }
}

void VantaPresetManager::refuseTooMany()
{
    runAlert ("Warning", "This operation is not permitted!\nYou can store up to " + juce::String (numSlots)
                             + " presets in your Corvane device.", 0);
    mDeviceList.mTargetRows.clear();
    mDeviceList.repaint();
    mDeviceList.mInsertMode = false;
}

void VantaPresetManager::handleDrop()
{
    // Alerts run with the tick stopped; from the first one on it runs every 5 ms.
    stopTimer();
    // Every way out of this method has to pass through here, because with the timer stopped
    // neither the queue nor later drops would be handled.
    const auto restart = [this] { startTimer (fastTickMs); };

    mQueue.clear();
    mStepIndex = 0;
    // Cleared before the alerts, so that the next tick does not take the same drop up again.
    mDeviceList.mDropped = false;
    const int d = mDeviceList.mDropRow;
    // Answer 0 of the alert counts as yes. The target marks are removed whatever the answer, so a
    // refused drop leaves none behind.
    auto confirmed = [this] (const juce::String& title, const juce::String& text)
    {
        const bool yes = runAlert (title, text, 1) == 0;
        mDeviceList.mTargetRows.clear();
        mDeviceList.repaint();
        return yes;
    };

    // Rows of the unit's own list were dragged. Insert mode moves them without a question; the
    // other mode copies them over the target slots and therefore asks first.
    if (mDeviceList.mMovedWithinList || mDeviceList.mDragFromSelf)
    {
        mDeviceList.mMovedWithinList = false;
        mDeviceList.mDragFromSelf = false;

        if (mDeviceList.mInsertMode)
        {
            mDeviceList.mInsertMode = false;
            mDeviceList.mTargetRows.clear();
            mDeviceList.repaint();
            mTransferItems = mDeviceList.getSelectedElements();
            mQueue = TransferQueues::movePresets (d, slotsOf (mTransferItems));
        }
        else
        {
            if (! confirmed ("Duplicate presets", "This operation will replace some existing preset(s) on your Corvane device. "
                                                  "Do you want to proceed?"))
                return restart();

            mTransferItems = mDeviceList.getSelectedElements();
            mQueue = TransferQueues::copyPresets (d, slotsOf (mTransferItems));

            // A copy whose last target passes the last slot is refused like too many files.
            if (mQueue.isEmpty() && ! mTransferItems.isEmpty())
                refuseTooMany();
        }
    }
    else
    {
        // Files from the tree: the ones selected there now. Work on the unit's rows shares
        // the transfer list, so what it last held is not what the tree shows.
        selectionChanged();
        const int n = mTransferItems.size();
        juce::Array<juce::File> files;

        for (auto& row : mTransferItems)
            files.add (row.file);

        // This first limit does not depend on the target row. It comes before the file check, so
        // an oversized selection is turned away without its files being looked at.
        if (n > numSlots)
        {
            refuseTooMany();
            return restart();
        }

        // A file the unit cannot take is refused once, with its reason, before any question.
        if (const auto refusal = PresetFileCheck::refusal (files, &PresetFileCheck::forSingleInstanceSlot);
            refusal.isNotEmpty())
        {
            runAlert ("Warning", refusal, 0);
            mDeviceList.mInsertMode = false;
            mDeviceList.mTargetRows.clear();
            mDeviceList.deselectAllRows();
            mDeviceList.repaint();
            return restart();
        }

        if (mDeviceList.mInsertMode)
        {
            mDeviceList.mInsertMode = false;

            // An insert reaching past the last slot is refused as a replace is.
            if (n > numSlots - d)
            {
                refuseTooMany();
                return restart();
            }

            if (! confirmed ("Insert impulse", "This operation will insert some existing preset(s) on your Corvane device. "
                                               "Do you want to proceed?"))
                return restart();

            mQueue = TransferQueues::writePresetFiles (d, files);
        }
        else if (n >= 1)
        {
            // Counts the slots from the target row to the end: with d at 120 there are 8 left, so
            // 8 files fit and 9 are refused.
            if (numSlots - d < n)
            {
                refuseTooMany();
                mDeviceList.mDropped = false;
                mDeviceList.deselectAllRows();
                return restart();
            }

            if (! confirmed ("Replace impulse", "This operation will replace some existing preset(s) on your Corvane device. "
                                                "Do you want to proceed?"))
                return restart();

            mQueue = TransferQueues::writePresetFiles (d, files);
        }
    }

    restart();

    if (! mQueue.isEmpty())
    {
        mDeviceList.deselectAllRows();
        // Nothing has been sent yet that the unit could answer, so the first entry has to be
        // released by hand; otherwise stepQueue would wait for a report.
        mStepReady = true;
        // What the user confirmed goes to the unit now, not on a later tick.
        stepQueue();
    }
}

// Does at most one thing per call, chosen by mStepIndex. With three entries, indexes 0 to 2 work
// on the entries, 3 closes the batch and 4 waits for the closing answer, after which the queue is
// cleared and the index returns to 0.
void VantaPresetManager::stepQueue()
{
    const int n = mQueue.size();

    if (n == 0)
        return;

    // Tested ahead of everything else, so a lost connection ends the queue with its own message
    // instead of running into the watchdog.
    if (! linkIsUp())
    {
        stopQueue ("The connection to your Corvane device was lost.");
        return;
    }

    if (mController != nullptr)
        mController->mLastMessageTime = LinkClock::nowMs();

    auto* reader = findUsbReadThread();
    auto* writer = findUsbWriteThread();
    // A kindWrite entry goes from the unit to a file. The first entry speaks for the whole queue,
    // so backups must not be mixed with other kinds in one queue.
    const bool backupRun = mQueue.getReference (0).kind == TransferOperation::kindWrite;

    if (mStepIndex < n)
    {
        setDeviceListEnabled (false);
        const auto& current = mQueue.getReference (mStepIndex);
        const bool waitsForBlock = current.kind == TransferOperation::kindWrite && current.status == TransferOperation::statusWriteSent;

        // One exchange each: a report arriving between a read and a clear is never lost.
        // A backup completes only on the block of its own slot.
        bool answered = reader->operationFinished.exchange (false);

        // A block of another slot is left in place: while slot 5 is awaited, one from slot 4 does
        // not count. The exchange stands on the left of the "or" so that it runs even if answered
        // is already true; the other way round the flag would stay set and pass for the answer to
        // the next entry.
        if (reader->blockReceived.load() && (! waitsForBlock || reader->blockSlot.load() == current.sourceSlot))
            answered = reader->blockReceived.exchange (false) || answered;

        if (! answered && ! mStepReady)
        {
            // The writer's progress is handed over before the expiry is asked for, so the watchdog
            // judges by the latest figure.
            mWatchdog.noteProgress (writer->getProgress());

            if (mWatchdog.hasExpired())
                stopQueue ("Your Corvane device did not answer.");

            return;
        }

        // The release is good for one step. The watchdog rests while actOnEntry works, which may
        // include a dialog, and is started again there once something has been sent.
        mStepReady = false;
        mWatchdog.stop();
        showOverlay();
        actOnEntry();
    }
    else if (mStepIndex == n)
    {
        // A backup run only reads from the unit and gets no closing message, so its last phase
        // below does not wait either. For the others the flag is cleared before the message goes
        // out: a leftover report cannot pass for the answer, and a quick answer is not wiped.
        if (! backupRun)
        {
            reader->operationFinished = false;
            writer->sendMessage (1, &endOfBatch);
            mWatchdog.start (presetStepMs);
        }

        mAction.setText ("BUSY", juce::dontSendNotification);
        mStepIndex = n + 1;
        mProgress = 1.0;
    }
    else if (backupRun || reader->operationFinished.exchange (false))
    {
        // Selects the slots the queue has changed. This needs the entries, so it has to come
        // before the queue is cleared.
        for (auto& op : mQueue)
            if (op.kind != TransferOperation::kindWrite)
                mDeviceList.selectRow (op.slot, true, false);

        reader->operationFinished = false;
        // Asks for the names again, as the slots may hold other presets now; timerCallback
        // rebuilds the list when the reader reports them complete.
        writer->sendMessage (1, &requestPresetNames);
        mStepIndex = 0;
        mStepReady = false;
        mWatchdog.stop();
        mQueue.clear();
        mTreeRefreshRequested = true;

        if (! mSkippedFiles.isEmpty())
        {
            const juce::String stopText = "These preset files could not be sent to your Corvane device:\n" + mSkippedFiles.joinIntoString ("\n");
            mSkippedFiles.clear();

            if (showStopMessage)
                showStopMessage (stopText);
        }
    }
    else if (mWatchdog.hasExpired())
    {
        stopQueue ("Your Corvane device did not answer.");
    }
}

// Works on a copy of the entry, which advancePresetStep moves on to its next state. The copy has
// to be stored back on each path, or the next call would repeat the same action. An entry can take
// several calls: a backup first requests its preset and writes the file in a later call, after the
// block has arrived.
void VantaPresetManager::actOnEntry()
{
    auto op = mQueue[mStepIndex];
    mAction.setText (TransferSteps::presetStepLabel (op), juce::dontSendNotification);
    auto* writer = findUsbWriteThread();
    auto* reader = findUsbReadThread();
    const auto action = TransferSteps::advancePresetStep (op);

    switch (action)
    {
        case TransferSteps::Action::sendErase:
            mQueue.set (mStepIndex, op);
            writer->requestPresetErase (op.slot);
            break;
        case TransferSteps::Action::sendMove:
            mQueue.set (mStepIndex, op);
            writer->requestPresetMove (op.sourceSlot, op.slot);
            break;
        case TransferSteps::Action::sendCopy:
            mQueue.set (mStepIndex, op);
            writer->requestPresetCopy (op.sourceSlot, op.slot);
            break;
        case TransferSteps::Action::requestPreset:
        {
            // Reports from earlier traffic are dropped before the request goes out, so that what
            // stepQueue finds next belongs to this request.
            mQueue.set (mStepIndex, op);
            reader->namesComplete = false;
            reader->blockReceived = false;
            reader->operationFinished = false;
            const uint8_t message[] = { requestPreset, (uint8_t) op.sourceSlot };
            writer->sendMessage (2, message);
            mDeviceList.deselectRow (op.sourceSlot);
            break;
        }
        case TransferSteps::Action::exportPreset:
        {
            const auto name = mController != nullptr ? mController->getPresetName (op.sourceSlot).trim() : juce::String();
            // A name that is empty or cannot be a file name is saved as the selector shows the slot.
            const auto safe = TransferQueues::presetBackupFile (op.secondFile, name) == juce::File()
                                  ? "Preset " + juce::String (op.sourceSlot + 1).paddedLeft ('0', 2)
                                  : name;
            // In a backup entry secondFile is the destination folder. The fallback name counts
            // from 1 and is padded to two digits: slot 4 becomes "Preset 05", slot 127 "Preset
            // 128".
            writeBackupFile (op.secondFile, safe);

            // A name clash is asked in a loop that runs this timer: a pulled cable has stopped
            // and reported the queue meanwhile, and nothing of it is left to mark.
            if (mQueue.isEmpty())
                return;

            // "Do Nothing" for all skips the files that exist; the others are still saved.
            completeEntry (op);
            return;
        }
        case TransferSteps::Action::handOverPresetFile:
        {
            // The entry's own file; a file that cannot be loaded is skipped with a word at the end
            // (with its reason when the file itself changed since the drop was checked).
            if (const auto checked = PresetFileCheck::forSingleInstanceSlot (op.file); checked.failed())
            {
                mSkippedFiles.add (op.file.getFileName() + ": " + checked.getErrorMessage());
                completeEntry (op);
                return;
            }

            // A missing callback is treated like a file that failed to load: the name is noted and
            // the queue goes on with the next entry.
            if (! sendPresetFile || ! sendPresetFile (op.file, op.slot))
            {
                mSkippedFiles.add (op.file.getFileName());
                completeEntry (op);
                return;
            }

            mQueue.set (mStepIndex, op);

            if (! mTransferItems.isEmpty())
                mTransferItems.remove (0);

            setDeviceListEnabled (false);
            break;
        }
        case TransferSteps::Action::done:
            completeEntry (op);
            return;
        default:
            mQueue.set (mStepIndex, op);
            return;
    }

    // Reached only by the actions that sent something and now await an answer; the others have
    // returned above.
    mWatchdog.start (presetStepMs);
}

// Closes an entry that needs no further answer. The entry is stored before the index moves, since
// the index says where it belongs, and mStepReady lets the next tick go on without a report. The
// done status is also what stopQueue sorts by.
void VantaPresetManager::completeEntry (TransferOperation& op)
{
    op.status = TransferOperation::statusDone;
    mQueue.set (mStepIndex, op);
    ++mStepIndex;

    if (auto* reader = findUsbReadThread())
        reader->setProgress (0.0f);

    mStepReady = true;
}

// Abandons the queue and reports which entries were finished. The lists are built first because
// they read the queue, and the message comes last, when the screen is already idle again.
void VantaPresetManager::stopQueue (const juce::String& reason)
{
    juce::StringArray done, notDone;

    for (auto& op : mQueue)
    {
        // A backup is named by the slot it reads, the other kinds by the slot they change. The
        // text counts from 1, so slot 0 appears as 1.
        const int slot = op.kind == TransferOperation::kindWrite ? op.sourceSlot : op.slot;
        const auto name = op.file != juce::File() ? op.file.getFileName()
                                                   : (mController != nullptr ? mController->getPresetName (slot).trimEnd() : juce::String());
        (op.status == TransferOperation::statusDone ? done : notDone).add (juce::String (slot + 1) + " " + name);
    }

    const juce::String stopText = ManagerScreens::stopMessage (reason, done, notDone);
    mQueue.clear();
    mStepIndex = 0;
    mStepReady = false;
    mSkippedFiles.clear();
    mWatchdog.stop();
    setDeviceListEnabled (true);
    mProgress = 0.0;
    mAction.setText ({}, juce::dontSendNotification);
    hideOverlay();

    if (showStopMessage)
        showStopMessage (stopText);
}

// Returns the first numbered sibling that does not exist yet. "Clean.cvn" starts with
// "Clean(2).cvn"; "Clean(4).cvn" tries its own number first and moves on to "Clean(5).cvn" if that
// is taken. The file is not created here, so a second call before anything is written gives the
// same name.
juce::File VantaPresetManager::nextNumberedFile (const juce::File& file)
{
    auto base = file.getFileNameWithoutExtension();
    int counter = 2;

    // "Clean(4)" counts on from 4.
    if (base.endsWithChar (')') && base.containsChar ('('))
    {
        const auto inside = base.fromLastOccurrenceOf ("(", false, false).dropLastCharacters (1);

        // Brackets that are empty or hold anything but digits stay part of the name: "Take(b)"
        // becomes "Take(b)(2)".
        if (inside.isNotEmpty() && inside.containsOnly ("0123456789"))
        {
            counter = inside.getIntValue();
            base = base.upToLastOccurrenceOf ("(", false, false);
        }
    }

    for (;; ++counter)
    {
        const auto candidate = file.getSiblingFile (base + "(" + juce::String (counter) + ")" + file.getFileExtension());

        if (! candidate.exists())
            return candidate;
    }
}

void VantaPresetManager::writeBackupFile (const juce::File& folder, const juce::String& name)
{
    const auto file = ManagerScreens::resolveExistingFile (*this, TransferQueues::presetBackupFile (folder, name), folder,
                                                           mRenameAll, mReplaceAll, mSkipAll, &nextNumberedFile);

    // An empty file is the answer for a backup that is not to be saved; actOnEntry still completes
    // the entry.
    if (file == juce::File())
        return;

    if (saveReceivedPreset)
        saveReceivedPreset (file);

    saveTreeState();
}
