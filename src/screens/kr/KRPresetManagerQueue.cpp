/*
 * Carries out preset transfers between the unit's list and the preset files as a queue driven by
 * the timer. A drop on the unit list, or unit presets let go over the browser, fills mQueue and
 * sets mStepReady so that the first step needs no answer. The timer then calls runStep for one
 * stage at a time, going on when the reader thread's flags report an answer or when a step
 * finished locally. mQueueIndex holds both the position and the closing phases, so it must change
 * together with mQueue. stopQueue is the common way out for a lost link, an expired wait or a
 * refused file.
 */
#include "screens/kr/KRPresetManager.h"

#include "screens/ManagerScreens.h"
#include "screens/kr/ManagerScreenParts.h"

#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "device/MainTraitement.h"
#include "device/TransferQueues.h"
#include "files/PresetFileCheck.h"
#include "usb/LinkClock.h"
#include "usb/ReportCodec.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

#include <algorithm>

namespace
{
    // First bytes of the messages sent through the writer thread. requestPreset is followed by a
    // slot byte, while the other two are sent alone.
    constexpr uint8_t endOfBatch = 14;
    constexpr uint8_t requestPresetNames = 9;
    constexpr uint8_t requestPreset = 107;
    // Both pauses are added to the millisecond counter to set mNextStepAt, so they are lower
    // limits: with a 5 ms timer, 20 ms is about four ticks and 100 ms about twenty.
    constexpr int handOverPauseMs = 20;
    constexpr int writeSettleMs = 100;
    // Nominal wait of one preset step: the watchdog gives it its ten-second floor.
    constexpr int presetStepMs = 1000;

    // Keeps the order of the rows, and the slots stay zero-based as the queue builders and the
    // writer requests use them.
    juce::Array<int> slotsOf (const ListItemArray& rows)
    {
        juce::Array<int> slots;

        for (auto& row : rows)
            slots.add (row.slot);

        return slots;
    }

    // Gives one line for the stop message, with the slot counted from one: slot 0 holding a file
    // a.cvn reads "1 a.cvn". A kindWrite operation is told by the slot it reads from, the others
    // by the slot they act on. Without a file the name comes from the controller, and without a
    // controller it stays blank.
    juce::String describe (const TransferOperation& op, MainTraitement* controller)
    {
        const int slot = op.kind == TransferOperation::kindWrite ? op.sourceSlot : op.slot;
        auto name = op.file != juce::File() ? op.file.getFileName()
                                             : (controller != nullptr ? controller->getPresetName (slot).trimEnd() : juce::String());
        return juce::String (slot + 1) + " " + name;
    }
}

// mQueueIndex passes through four phases. With three operations, 0 to 2 run steps, 3 sends the
// end-of-batch message and moves to 4, and 4 waits for its answer. The queue is then cleared with
// the index still at 4, which means that the preset names are awaited; their arrival sets it back
// to 0. An empty queue with index 0 is idle, so code that clears one must consider the other.
void KRPresetManager::timerCallback()
{
    showWelcomeIfDue();

    // The scale is polled here, and the layout is redone only when it differs from the one last
    // applied.
    if (auto* main = findMainComponent (this); main != nullptr && main->uiScale != mScale)
    {
        mScale = main->uiScale;
        resized();
    }

    auto* reader = findUsbReadThread();
    auto* writer = findUsbWriteThread();

    // The bar shows finished operations over the total, so index 1 of 4 gives 0.25. It stays
    // visible through the closing phases because it is hidden only once the queue is empty.
    if (mQueueIndex < mQueue.size())
    {
        mProgress = (double) mQueueIndex / (double) mQueue.size();

        if (! mProgressBar.isVisible())
        {
            mProgressBar.setVisible (true);
            mTotalProgressLabel.setVisible (true);
        }
    }
    else if (mQueue.isEmpty() && mProgressBar.isVisible())
    {
        mProgressBar.setVisible (false);
        mTotalProgressLabel.setVisible (false);
    }

    // The exchange takes the flag and clears it in one operation, so one arrival of names rebuilds
    // the list once and names arriving later are not lost.
    if (reader != nullptr && reader->namesComplete.exchange (false))
    {
        buildDeviceList();

        // A non-zero index with an empty queue means these names close a finished transfer, so the
        // list is handed back to the user. Names that come at other times just refresh the rows.
        if (mQueueIndex != 0 && mQueue.isEmpty())
        {
            mQueueIndex = 0;
            mWatchdog.stop();
            mUnitList.setEnabled (true);
        }
    }
    else if (mQueueIndex != 0 && mQueue.isEmpty() && mWatchdog.hasExpired())
    {
        // The names that end a finished queue never came: the list is given back as it was.
        mQueueIndex = 0;
        mWatchdog.stop();
        mUnitList.setEnabled (true);
        mAction.setText ({}, juce::dontSendNotification);
        hideOverlay();
        const juce::String stopText = "The Corvane device did not send its preset names.";

        if (showStopMessage)
            showStopMessage (stopText);
    }

    // A drop is taken before any queue work, and the tick ends there, so the new queue starts on
    // the next tick.
    if (mUnitList.mDropped && mUnitList.mDropRow >= 0)
    {
        handleUnitListDrop();
        return;
    }

    // The link is tested ahead of the step code, because a step needs the USB threads. The return
    // keeps the rest of this tick from working on a queue that was just emptied.
    if (! mQueue.isEmpty() && ! ManagerScreens::linkIsUp())
    {
        stopQueue ("The Corvane device was disconnected.");
        return;
    }

    // A pause the last step asked for is waited by the timer, not on the message thread.
    const bool stepDue = juce::Time::getMillisecondCounter() >= mNextStepAt;

    if (stepDue && mQueueIndex < mQueue.size())
    {
        if (mController != nullptr)
            mController->mLastMessageTime = LinkClock::nowMs();

        // The list stays disabled until the names arrive, their wait expires or the queue is
        // stopped, so rows cannot be dragged during a transfer.
        mUnitList.setEnabled (false);
        const bool answered = reader != nullptr
                           && (reader->operationFinished.load() || reader->blockReceived.load());

        // mStepReady stands in for an answer when there is none to wait for: at the first step,
        // and after a step that ended locally.
        if (answered || mStepReady)
        {
            if (reader != nullptr)
            {
                // Cleared before runStep sends anything, otherwise the old answer would be taken
                // for the reply to the next request.
                reader->blockReceived = false;
                reader->operationFinished = false;
            }

            mStepReady = false;
            mWatchdog.stop();
            showOverlay();
            runStep();
        }
        else
        {
            // Progress is reported before the expiry test, so the watchdog judges the wait with
            // the writer's latest figure.
            if (writer != nullptr)
                mWatchdog.noteProgress (writer->getProgress());

            if (mWatchdog.hasExpired())
                stopQueue ("The Corvane device did not answer.");
        }
    }
    else if (stepDue && mQueueIndex == mQueue.size() && ! mQueue.isEmpty())
    {
        // Moving the index past the size makes this branch run once per queue. operationFinished
        // is cleared before the message goes out, so that a leftover flag does not count as its
        // answer.
        mAction.setText ("BUSY", juce::dontSendNotification);
        mProgress = 1.0;

        if (reader != nullptr)
            reader->operationFinished = false;

        if (writer != nullptr)
            writer->sendMessage (1, &endOfBatch);

        ++mQueueIndex;
        mWatchdog.start (presetStepMs);
    }
    else if (stepDue && mQueueIndex > mQueue.size() && ! mQueue.isEmpty())
    {
        const bool answered = reader != nullptr && reader->operationFinished.load();

        // A queue that begins with a kindWrite operation goes on without waiting for an answer to
        // the end-of-batch message.
        if (answered || mQueue.getReference (0).kind == TransferOperation::kindWrite)
        {
            // Leaves the slots that were acted on selected. kindWrite operations are passed over,
            // as it is their source slot that counts.
            for (auto& op : mQueue)
                if (op.kind != TransferOperation::kindWrite)
                    mUnitList.selectRow (op.slot, true, false);

            if (reader != nullptr)
                reader->operationFinished = false;

            mStepReady = false;
            // The index is deliberately left non-zero here: together with the empty queue it marks
            // the wait for names, which the watchdog started below limits.
            mQueue.clear();
            mWatchdog.start (presetStepMs);

            if (writer != nullptr)
                writer->sendMessage (1, &requestPresetNames);
        }
        else if (mWatchdog.hasExpired())
        {
            stopQueue ("The Corvane device did not answer.");
        }
    }

    if (mUnitList.mDragOver && mUnitList.mDropRow >= 0)
    {
        if (mUnitList.mDragFromSelf)
            mAction.setText (mUnitList.mInsertMode ? "MOVE" : "REPLACE", juce::dontSendNotification);
        else
            mAction.setText ("REPLACE", juce::dontSendNotification);
    }

    // Removes a label left by a drag that ended without a queue, or by a queue that has finished.
    if (! isDragAndDropActive() && mQueue.isEmpty() && mAction.getText().isNotEmpty())
    {
        hideOverlay();
        mAction.setText ({}, juce::dontSendNotification);
    }

    // A listing made anew (after a backup, an erase) drops the selection without telling
    // anyone: the count follows what is selected, not what was.
    const bool fileGone = std::any_of (mSavedRows.begin(), mSavedRows.end(),
                                       [] (const ListBoxItem& row) { return ! row.file.exists(); });

    if (mQueue.isEmpty() && (fileGone || mBrowser->getNumSelectedFiles() != mSeenBrowserSelection))
        selectionChanged();
}

void KRPresetManager::refuseTooMany()
{
    runAlert ("Warning", "This operation is not permitted!\nYou can store up to " + juce::String (numSlots)
                             + " presets in your Corvane device.", 0);
}

// Only the alert result 0 means yes. The target rows are cleared whatever the answer, so a refused
// drop leaves no marks.
bool KRPresetManager::askToReplace (const juce::String& title)
{
    const bool proceed = runAlert (title, "This operation will replace some existing preset(s) on your Corvane device. "
                               "Do you want to proceed?", 1) == 0;
    mUnitList.mTargetRows.clear();
    mUnitList.repaint();
    return proceed;
}

// Wraps queueUnitListDrop so that its many early returns all share one cleanup of the drag state.
void KRPresetManager::handleUnitListDrop()
{
    queueUnitListDrop();

    // Whatever came of the drop, nothing of the drag stays drawn on the list.
    mUnitList.mInsertMode = false;
    mUnitList.mDragFromSelf = false;
    mUnitList.mTargetRows.clear();
    mUnitList.repaint();
}

// Turns a drop into a move, a copy or a write of files, depending on where the drag began and on
// insert mode. A refusal or a declined question leaves mQueue empty, and the timer then has
// nothing to run.
void KRPresetManager::queueUnitListDrop()
{
    mQueue.clear();
    // Cleared before any question is asked, so that a later tick does not take the same drop
    // again.
    mUnitList.mDropped = false;
    const int target = mUnitList.mDropRow;

    if (mUnitList.mDragFromSelf)
    {
        mUnitList.mDragFromSelf = false;

        if (mUnitList.mInsertMode)
        {
            mUnitList.mInsertMode = false;
            mUnitList.mTargetRows.clear();
            mUnitList.repaint();
            mSavedRows = mUnitList.getSelectedElements();
            // Insert mode moves the presets without asking, whereas the copy below asks first
            // because it replaces what is in the target slots.
            mQueue = TransferQueues::movePresets (target, slotsOf (mSavedRows));
        }
        else
        {
            if (! askToReplace ("Duplicate presets"))
                return;

            mSavedRows = mUnitList.getSelectedElements();
            mQueue = TransferQueues::copyPresets (target, slotsOf (mSavedRows));

            // A copy that would run past the last slot is refused like too many files.
            if (mQueue.isEmpty() && ! mSavedRows.isEmpty())
                refuseTooMany();
        }
    }
    else
    {
        const int n = mSavedRows.size();

        // Slots count from zero, so a drop on row 95 has room for 100 - 95 = 5 files, and a sixth
        // is refused. The whole drop is refused rather than cut short.
        if (n > numSlots || (n > 0 && n > numSlots - target))
        {
            refuseTooMany();
            mUnitList.mInsertMode = false;
            mUnitList.deselectAllRows();
            mUnitList.mTargetRows.clear();
            mUnitList.repaint();
            return;
        }

        if (n > 0)
        {
            juce::Array<juce::File> files;

            for (auto& row : mSavedRows)
                files.add (row.file);

            // A file the unit cannot take is refused once, with its reason, before any question.
            if (const auto refusal = PresetFileCheck::refusal (files, &PresetFileCheck::forTwoInstanceSlot);
                refusal.isNotEmpty())
            {
                runAlert ("Warning", refusal, 0);
                mUnitList.deselectAllRows();
                mUnitList.mTargetRows.clear();
                mUnitList.repaint();
                return;
            }

            if (! askToReplace ("Replace impulse"))
                return;

            // Built from the files collected before the question, so a change to mSavedRows while
            // it was open does not alter what was checked.
            mQueue = TransferQueues::writePresetFiles (target, files);
        }
    }

    if (! mQueue.isEmpty())
    {
        mUnitList.deselectAllRows();
        // No request has been sent yet, so without this the timer would wait for an answer to
        // nothing.
        mStepReady = true;
    }
}

// Runs one stage of the current operation, so an operation that needs an answer comes back here
// after it. Cases that break have sent something and end by starting the watchdog; cases that
// return do not wait for the unit.
void KRPresetManager::runStep()
{
    auto op = mQueue[mQueueIndex];
    mAction.setText (TransferSteps::presetStepLabel (op), juce::dontSendNotification);
    auto* writer = findUsbWriteThread();
    auto* reader = findUsbReadThread();
    const auto action = TransferSteps::advancePresetStep (op);
    // The array hands out a copy, so the advanced operation is stored before acting. The next call
    // then finds it at its new stage.
    mQueue.set (mQueueIndex, op);

    switch (action)
    {
        case TransferSteps::Action::sendErase:
            writer->requestPresetErase (op.slot);
            break;
        case TransferSteps::Action::sendMove:
            writer->requestPresetMove (op.sourceSlot, op.slot);
            break;
        case TransferSteps::Action::sendCopy:
            writer->requestPresetCopy (op.sourceSlot, op.slot);
            break;
        case TransferSteps::Action::requestPreset:
        {
            // Flags from earlier traffic are cleared before the request goes out, so that what is
            // seen afterwards belongs to this preset.
            reader->namesComplete = false;
            reader->blockReceived = false;
            reader->operationFinished = false;
            // The slot travels as a single byte, which holds the zero-based range 0 to 99.
            const uint8_t message[] = { requestPreset, (uint8_t) op.sourceSlot };
            writer->sendMessage (2, message);
            mUnitList.deselectRow (op.sourceSlot);
            break;
        }
        case TransferSteps::Action::exportPreset:
        {
            // Marks the local copy only. The queue's own entry is updated after exportPresets
            // returns and the queue is found to be still there.
            op.status = TransferOperation::statusDone;
            const auto name = mController != nullptr ? mController->getPresetName (op.sourceSlot).trimEnd() : juce::String();
            exportPresets (name, op.secondFile);

            // A name clash is asked in a loop that runs this timer: a pulled cable has stopped
            // and reported the queue meanwhile, and nothing of it is left to mark.
            if (mQueue.isEmpty())
                return;

            mQueue.set (mQueueIndex, op);
            ++mQueueIndex;

            // The link may have been replaced while the question was open: the writer read
            // before it may be gone.
            if (auto* current = findUsbWriteThread())
                current->setProgress (0.0f);

            mStepReady = true;
            return;
        }
        case TransferSteps::Action::handOverPresetFile:
        {
            // The operation's own file: the saved rows may have changed since it was queued, and
            // the file since it was checked. The reason is told once, in the stop message.
            if (const auto checked = PresetFileCheck::forTwoInstanceSlot (op.file); checked.failed())
            {
                failStep ("The preset file " + op.file.getFileName() + " could not be sent: " + checked.getErrorMessage() + ".");
                return;
            }

            if (! loadPresetFile || ! loadPresetFile (op.file, op.slot))
            {
                failStep ("The preset file " + op.file.getFileName() + " could not be sent.");
                return;
            }

            // An answer that arrives during the pause is not lost: it stays in the reader's flags
            // until the first tick on which the step is due.
            mNextStepAt = juce::Time::getMillisecondCounter() + (juce::uint32) handOverPauseMs;

            // One row leaves the front for each file handed over, and the list may already be
            // empty if the selection changed meanwhile.
            if (! mSavedRows.isEmpty())
                mSavedRows.remove (0);

            mUnitList.setEnabled (false);
            break;
        }
        case TransferSteps::Action::done:
            // Only a replace is given time to settle, by holding back whatever comes next,
            // including the end-of-batch message after the last operation.
            if (op.kind == TransferOperation::kindReplace)
                mNextStepAt = juce::Time::getMillisecondCounter() + (juce::uint32) writeSettleMs;

            markDone();
            return;
        case TransferSteps::Action::sendFile:
        case TransferSteps::Action::checkNameAndSendFile:
        case TransferSteps::Action::none:
            return;
    }

    mWatchdog.start (presetStepMs);
}

// Closes the current operation and lets the next start without an answer. After the last one the
// index equals the queue size, which the timer takes as the moment to end the batch.
void KRPresetManager::markDone()
{
    auto op = mQueue[mQueueIndex];
    op.status = TransferOperation::statusDone;
    mQueue.set (mQueueIndex, op);
    ++mQueueIndex;

    if (auto* writer = findUsbWriteThread())
        writer->setProgress (0.0f);

    mStepReady = true;
}

// One failed operation ends the whole queue; those after it are not tried and are listed as not
// done.
void KRPresetManager::failStep (const juce::String& reason)
{
    stopQueue (reason);
}

// Returns the screen to idle and reports what was reached. If the second of three operations
// fails, one is listed as done and two as not done, since the one under way counts as unfinished.
void KRPresetManager::stopQueue (const juce::String& reason)
{
    // The lists are made first, because describe needs the operations that are cleared below.
    juce::StringArray done, notDone;

    for (int i = 0; i < mQueue.size(); ++i)
        (mQueue.getReference (i).status == TransferOperation::statusDone ? done : notDone)
            .add (describe (mQueue.getReference (i), mController));

    const juce::String stopText = ManagerScreens::stopMessage (reason, done, notDone);

    mQueue.clear();
    mQueueIndex = 0;
    mStepReady = false;
    mWatchdog.stop();
    mUnitList.setEnabled (true);
    mProgress = 0.0;
    mAction.setText ({}, juce::dontSendNotification);
    hideOverlay();

    // Shown last, when the queue and the index are already reset, so a tick that runs while the
    // message is open finds nothing to continue.
    if (showStopMessage)
        showStopMessage (stopText);
}

// Finds the folder under a screen point. The controller's preset folder is used when the browser
// shows no tree or the point meets no item; without a controller that is an empty file, which
// mouseUp turns down.
juce::File KRPresetManager::dropTargetFolder (juce::Point<int> screenPoint) const
{
    const auto fallback = mController != nullptr ? mController->mPresetFolder : juce::File();
    auto* tree = dynamic_cast<juce::FileTreeComponent*> (mBrowser->getDisplayComponent());

    if (tree == nullptr)
        return fallback;

    const auto p = tree->getLocalPoint (nullptr, screenPoint);
    // Only the height matters, so a point anywhere along a row finds its item.
    auto* item = tree->getItemAt (p.y);

    if (item == nullptr)
        return fallback;

    // A file item's unique name is its full path, with its slashes escaped in the identifier.
    const auto path = item->getItemIdentifierString().fromLastOccurrenceOf ("/", false, false).replace ("\\", "/");
    // The identifier joins the levels with "/", so the part after the last one is the item's own
    // path. For example "\kits\a.cvn" becomes "/kits/a.cvn", and as that is a file its parent
    // "/kits" is returned.
    const juce::File file (path);
    return file.isDirectory() ? file : file.getParentDirectory();
}

void KRPresetManager::mouseDrag (const juce::MouseEvent& e)
{
    // Rows are child components of the list, so a drag that begins on one of them must count as
    // coming from the list too.
    if (e.originalComponent == &mUnitList || mUnitList.isParentOf (e.originalComponent))
        mDragFromUnitList = true;

    if (isDragAndDropActive() && mDragFromUnitList
        && mBrowser->getScreenBounds().contains (e.getScreenPosition()))
        mAction.setText ("SAVE", juce::dontSendNotification);
}

void KRPresetManager::mouseUp (const juce::MouseEvent& e)
{
    // The flag is cleared on every release, even when nothing is saved, so it cannot carry over
    // into the next drag.
    const bool fromUnitList = std::exchange (mDragFromUnitList, false);

    // The tree takes every drop over it and does nothing with it, so unit presets let go
    // over the browser are saved here, when the button comes up.
    if (! fromUnitList || ! isDragAndDropActive() || ! mQueue.isEmpty()
        || ! mBrowser->getScreenBounds().contains (e.getScreenPosition()))
        return;

    const auto folder = dropTargetFolder (e.getScreenPosition());

    if (! folder.isDirectory())
        return;

    // Reached only with an empty queue, so a running transfer is not replaced. The index may still
    // be non-zero from a wait for names and has to restart at 0.
    mSavedRows = mUnitList.getSelectedElements();
    mQueueIndex = 0;
    mQueue = TransferQueues::backupPresets (slotsOf (mSavedRows), folder);
    mStepReady = ! mQueue.isEmpty();
    // Answers given for all files in one backup must not decide name clashes in the next.
    mRenameAll = mReplaceAll = mSkipAll = false;
}

void KRPresetManager::itemDragMove (const SourceDetails& details)
{
    const auto inTrash = mTrashImage.getBounds().contains (details.localPosition);
    mAction.setText (inTrash ? "ERASE" : juce::String(), juce::dontSendNotification);
}

void KRPresetManager::itemDropped (const SourceDetails& details)
{
    mQueue.clear();
    mQueueIndex = 0;
    const bool fromUnitList = details.sourceComponent.get() == &mUnitList;

    // Presets from the unit list use mode 1, the same as the Delete key, and any other source uses
    // mode 0. A drop outside the trash asks nothing.
    if (mTrashImage.getBounds().contains (details.localPosition))
        confirmEraseOrReset (fromUnitList ? 1 : 0);
}

bool KRPresetManager::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    // The key must come from the list itself and without modifiers; anything else returns false
    // and is left to other handlers.
    if (origin == &mUnitList && key.getKeyCode() == juce::KeyPress::deleteKey
        && ! key.getModifiers().isAnyModifierKeyDown())
    {
        confirmEraseOrReset (1);
        return true;
    }

    return false;
}
