/*
 * Runs the transfer queue that the drop and erase handlers fill, one step at a time from the tick.
 * mStepIndex tells the phase: below the queue's size it is the current entry, at the size the end
 * of the batch is sent, and beyond it the unit's answer and then its new slot table are awaited.
 * The arrival of that table rebuilds the lists and ends the queue. A watchdog and a link check
 * stop a queue that gets no answer, while an entry that cannot be started is noted and the rest
 * goes on.
 */
#include "screens/vanta/VantaImpulseManager.h"

#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "device/MainTraitement.h"
#include "device/TransferQueues.h"
#include "files/ComputerCabinets.h"
#include "screens/ManagerScreens.h"
#include "screens/vanta/CabinetTransferChain.h"
#include "ui/CorvaneAlertWindow.h"
#include "ui/DialogRunner.h"
#include "usb/LinkClock.h"
#include "usb/USBThread.h"
#include "usb/TransferEvents.h"
#include "usb/USBThreadR.h"
#include "ui/WindowTraces.h"

namespace
{
    // First bytes of messages to the unit; the table request carries the mode as its second byte.
    constexpr uint8_t endOfBatch = 14;
    constexpr uint8_t requestSlotTable = 8;
}

void VantaImpulseManager::timerCallback (int timerID)
{
    if (timerID == tickTimer)
        tick();
    else if (timerID == remainingTimer)
        showRemainingTime();
}

bool VantaImpulseManager::linkIsUp() const
{
    return ManagerScreens::linkIsUp();
}

void VantaImpulseManager::hideProgress()
{
    for (juce::Component* c : { (juce::Component*) &mProgressBar, (juce::Component*) &mFileProgressLabel,
                                (juce::Component*) &mTotalProgressLabel, (juce::Component*) &mRemainingLabel })
        c->setVisible (false);
}

void VantaImpulseManager::updateProgressDisplay()
{
    const int n = mQueue.size();

    if (n == 0)
    {
        if (mProgressBar.isVisible())
            hideProgress();

        // Back to 0 only here and where a queue ends, since the bar otherwise just grows.
        mProgress = 0.0;
        return;
    }

    if (mStepIndex >= n)
        return;

    auto* reader = findUsbReadThread();
    auto* writer = findUsbWriteThread();
    // Either thread may be the one that reports progress, so the larger value counts; a missing
    // thread counts as 0.
    const double p = juce::jmax (reader != nullptr ? (double) reader->getProgress() : 0.0,
                                 writer != nullptr ? (double) writer->getProgress() : 0.0);
    const auto& op = mQueue.getReference (mStepIndex);

    if (op.file.getFileName().isEmpty())
        mFileProgressLabel.setText ({}, juce::dontSendNotification);
    else
    {
        const int items = mTransferItems.size();
        // Only the load of the default cabinets counts its entries; any other queue counts the
        // files it writes, whatever the catalogue happens to hold.
        const bool loadingDefaults = mController != nullptr && mController->mLaunchedForUnit != 0;
        juce::String counter;

        // The last form relies on the writes standing at the end of the queue. With two files and
        // five entries, step 3 gives 2 + 3 - 5 + 1 = 1, shown as [1/2], and step 4 gives [2/2].
        if (items == 0)
            counter = " [1/1]";
        else if (loadingDefaults && items == ComputerCabinets::getCount())
            counter = " [" + juce::String (mStepIndex + 1) + "/" + juce::String (n) + "]";
        else
            counter = " [" + juce::String (items + mStepIndex - n + 1) + "/" + juce::String (items) + "]";

        const auto name = mMode == 0 ? op.file.getFileNameWithoutExtension() : op.file.getFileName();
        mFileProgressLabel.setText (name + counter, juce::dontSendNotification);
    }

    // Half of the second of four entries gives (1 + 0.5) / 4 = 0.375.
    const double progress = juce::jlimit (0.0, 1.0, ((double) mStepIndex + p) / (double) n);

    // The bar never moves back, even when the next entry's transfer restarts at 0.
    if (progress > mProgress && mProgress < 1.0)
        mProgress = progress;

    if (! mProgressBar.isVisible())
        for (juce::Component* c : { (juce::Component*) &mProgressBar, (juce::Component*) &mFileProgressLabel,
                                    (juce::Component*) &mTotalProgressLabel, (juce::Component*) &mRemainingLabel })
            c->setVisible (true);
}

void VantaImpulseManager::tick()
{
    restoreTreeIfDue();
    showWelcomeIfDue();

    if (auto* main = findMainComponent (this); main != nullptr && main->uiScale != mScale)
    {
        mScale = main->uiScale;
        resized();
    }

    updateProgressDisplay();

    if (mQueue.size() > 0 && mStepIndex >= mQueue.size() && mSendPending)
    {
        // Cleared first, so the message comes once and not on each tick.
        mSendPending = false;

        if (mController != nullptr)
            mController->mFileToStore = juce::File();

        WindowTraces::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Send preview",
                                           "No available slot, use \"drag and drop\" to replace a file.\n", this);
    }

    // The unit reported the shown memory's table after the list was built: the queue is over.
    if (auto* reader = findUsbReadThread())
    {
        const auto reported = reader->listTimes[(size_t) mMode].load();

        if (reported > mTableTimes[(size_t) mMode])
        {
            buildDeviceList();
            buildLocalList();

            // At 0 no entry has ended, so the report only refreshes the lists. A queue that
            // buildDeviceList has just made for a waiting file must survive this block.
            if (mStepIndex != 0)
            {
                juce::StringArray failed;

                // Collected before the arrays are cleared below. An empty text means that the
                // entry did not fail.
                for (int i = 0; i < mEntryFailures.size(); ++i)
                    if (mEntryFailures[i].isNotEmpty())
                        failed.add (mEntryTitles[i] + ": " + mEntryFailures[i]);

                mStepIndex = 0;
                mStepReady = false;
                mQueue.clear();
                mEntryTitles.clear();
                mEntryFailures.clear();
                mWatchdog.stop();
                setControlsEnabled (true);
                hideProgress();
                mProgress = 0.0;

                if (! failed.isEmpty())
                {
                    const juce::String stopText = "These files could not be written to your Corvane device:\n" + failed.joinIntoString ("\n");

                    if (showStopMessage)
                        showStopMessage (stopText);
                }
            }

            // The queue is tested because the rebuild above may have queued a file, which sets
            // mCloseWhenDone before that file has been sent.
            if (mCloseWhenDone && mQueue.isEmpty())
            {
                if (mController != nullptr)
                    mController->mLaunchedForUnit = 0;

                ShellState::memoryManagerRequested = false;
            }
        }
    }

    // A drop ends this tick, because its handler takes the first step of its queue itself.
    if (mDeviceList.mDropped)
    {
        handleDeviceListDrop();
        return;
    }

    if (mLocalList.mDropped)
    {
        handleLocalListDrop();
        return;
    }

    stepQueue();
    showDragHints();

    // The leftover text serves as the sign that there is something to tidy up, so the overlay is
    // hidden once and not on each tick.
    if (! isDragAndDropActive() && mQueue.isEmpty() && mAction.getText().isNotEmpty())
    {
        hideOverlay();
        mAction.setText ({}, juce::dontSendNotification);
    }
}

void VantaImpulseManager::stepQueue()
{
    const int n = mQueue.size();

    if (n == 0)
        return;

    if (! linkIsUp())
    {
        stopQueue ("The connection to your Corvane device was lost.");
        return;
    }

    if (mController != nullptr)
        mController->mLastMessageTime = LinkClock::nowMs();

    auto* reader = findUsbReadThread();
    auto* writer = findUsbWriteThread();

    if (mStepIndex < n)
    {
        // Nothing of the unit's list has changed before the first entry has ended.
        if (mStepIndex == 0)
            nameQueueEntries();

        setControlsEnabled (false);
        mRemaining.noteQueueRunning();

        // One exchange: a report arriving between a read and a clear is never lost.
        const bool finished = reader->operationFinished.exchange (false);

        // mStepReady stands in for a report where none is due: on a new queue, and after an entry
        // that was completed, failed or removed.
        if (! finished && ! mStepReady)
        {
            mWatchdog.noteProgress (juce::jmax ((double) reader->getProgress(), (double) writer->getProgress()));

            if (mWatchdog.hasExpired())
                stopQueue ("Your Corvane device did not answer.");

            return;
        }

        if (mStepIndex >= 1)
            mRemaining.measureStep (mQueue.getReference (mStepIndex - 1));

        // Cleared before actOnEntry, which may set it again for the next entry.
        mStepReady = false;
        mWatchdog.stop();
        showOverlay();
        actOnEntry();
    }
    else if (mStepIndex == n)
    {
        mAction.setText ("BUSY", juce::dontSendNotification);
        // Cleared before sending, so an old report is not taken for the answer to the end of the
        // batch. Moving the index to n + 1 keeps the message from being sent twice.
        reader->operationFinished = false;
        writer->sendMessage (1, &endOfBatch);
        mStepIndex = n + 1;
        mWatchdog.start (TransferSteps::nominalDuration (TransferOperation::kindErase, mMode != 0));
    }
    else if (reader->operationFinished.exchange (false))
    {
        // The batch has been answered. The touched slots are selected, and the table is asked for
        // with a new time limit, as this is a second wait.
        for (auto& op : mQueue)
            mDeviceList.selectRow (op.slot, true, false);

        mWatchdog.start (TransferSteps::nominalDuration (TransferOperation::kindErase, mMode != 0));
        const uint8_t request[] = { requestSlotTable, (uint8_t) mMode };
        writer->sendMessage (2, request);
    }
    else if (mWatchdog.hasExpired())
    {
        stopQueue ("Your Corvane device did not answer.");
    }
}

void VantaImpulseManager::actOnEntry()
{
    // op is a copy that advanceMemoryStep moves on to its next state. An entry can take several
    // calls, such as one to send and one to finish, so the branches store the copy back; otherwise
    // the next report would start from the old state.
    auto op = mQueue[mStepIndex];
    // juce::Array returns a default row for an index past its end, so a slot beyond the shown rows
    // does not fail here.
    const auto corrupted = mDeviceList.mRows[op.slot].name == "Corrupted";
    mAction.setText (TransferSteps::memoryStepLabel (op, corrupted), juce::dontSendNotification);
    auto* writer = findUsbWriteThread();
    const auto action = TransferSteps::advanceMemoryStep (op);
    const int nominal = TransferSteps::nominalDuration (op.kind, mMode != 0);

    switch (action)
    {
        case TransferSteps::Action::sendErase:
            mQueue.set (mStepIndex, op);
            writer->requestCabinetErase (op.slot, mMode);
            mWatchdog.start (nominal);
            return;

        case TransferSteps::Action::sendMove:
            mQueue.set (mStepIndex, op);
            writer->requestCabinetMove (op.sourceSlot, op.slot, mMode);
            mWatchdog.start (nominal);
            return;

        case TransferSteps::Action::checkNameAndSendFile:
        {
            auto name = op.deviceName.isNotEmpty() ? op.deviceName : TransferQueues::deviceNameForFile (op.file);

            if (! checkDuplicates (name))
            {
                // The entry leaves the queue together with its title and failure text, which keeps
                // the three arrays aligned. mStepIndex stays and now points to the following
                // entry.
                mQueue.remove (mStepIndex);
                mEntryTitles.remove (mStepIndex);
                mEntryFailures.remove (mStepIndex);
                runAlert ("Warning", "Transfer aborted!", 0, true);
                setControlsEnabled (true);
                // The next entry moves into place and must not wait for a report that is not due.
                mStepReady = true;
                return;
            }

            op.deviceName = name;
            [[fallthrough]];
        }
        case TransferSteps::Action::sendFile:
        {
            mQueue.set (mStepIndex, op);
            auto& device = CabinetTransferDevice::get();
            // Remains the result when the file no longer exists, as the call below is then
            // skipped.
            auto started = juce::Result::fail ("the file is missing");
            // A changed id afterwards shows that the call really began a transfer; only then is
            // there an id to register.
            const int transferBefore = writer != nullptr ? writer->getLastTransferId() : 0;

            if (op.file.existsAsFile())
                started = mMode == 0 ? (device.sendCabinetFromCatalogue (op.file, 0, op.slot, op.deviceName)
                                            ? juce::Result::ok() : juce::Result::fail ("the unit took no transfer"))
                                     : device.writeUserImpulse (op.file, mMode, op.slot, op.deviceName);

            if (started.failed())
            {
                failEntry (started.getErrorMessage());
                return;
            }

            // How it ends, this screen says with the rest of its queue.
            if (writer != nullptr && writer->getLastTransferId() != transferBefore)
                TransferEvents::toldByScreen (writer->getLastTransferId());

            mWatchdog.start (nominal);
            return;
        }

        case TransferSteps::Action::done:
            completeEntry (op);
            return;

        default:
            // A state without an action: the tick's flags are consumed, nothing is sent.
            mQueue.set (mStepIndex, op);
            return;
    }
}

void VantaImpulseManager::completeEntry (TransferOperation& op)
{
    op.status = TransferOperation::statusDone;
    mQueue.set (mStepIndex, op);
    ++mStepIndex;

    // Without this the finished entry's progress would count for the next one. In a queue of four,
    // index 1 with an old progress of 1 gives 0.5 instead of 0.25, and the bar would stay there
    // because it does not move back.
    if (auto* reader = findUsbReadThread())
        reader->setProgress (0.0f);

    mStepReady = true;
}

void VantaImpulseManager::failEntry (const juce::String& reason)
{
    // Closed as failed, not done: the queue goes on and names it at the end.
    mEntryFailures.set (mStepIndex, reason);
    ++mStepIndex;
    // No report will come for a transfer that did not start.
    mStepReady = true;
}

void VantaImpulseManager::stopQueue (const juce::String& reason)
{
    // A queue stopped before its first step has not named its entries yet.
    if (mEntryTitles.size() != mQueue.size())
        nameQueueEntries();

    // Made before the arrays it describes are cleared, and shown last, when the screen is ready
    // for use again.
    const juce::String stopText = describeQueue (reason);

    mQueue.clear();
    mEntryTitles.clear();
    mEntryFailures.clear();
    mStepIndex = 0;
    mStepReady = false;
    mWatchdog.stop();
    // Otherwise the next table report would end an automatic load that did not complete.
    mCloseWhenDone = false;
    setControlsEnabled (true);
    hideProgress();
    mProgress = 0.0;
    mAction.setText ({}, juce::dontSendNotification);
    hideOverlay();

    if (showStopMessage)
        showStopMessage (stopText);
}

void VantaImpulseManager::showRemainingTime()
{
    const bool autoLoad = mController != nullptr && mController->mLaunchedForUnit != 0;

    // The label changes only when there is a new text; until then the old one stays.
    if (auto text = mRemaining.tick (mQueue, mProgress, mMode != 0, autoLoad))
        mRemainingLabel.setText (*text, juce::dontSendNotification);
}

// Returns the dialog's result; with layout 1, callers take 0 as consent and 1 as refusal. Callers
// pass stopTick when a tick under the alert would do harm, as during a drop whose flag is still
// set. The timer restarts only if this call stopped it, so a nested alert does not start it too
// early.
int VantaImpulseManager::runAlert (const juce::String& title, const juce::String& text, int layout, bool stopTick)
{
    CorvaneAlertWindow alert (title, text, layout);
    alert.centreAroundComponent (this, alert.getWidth(), alert.getHeight());
    const bool wasRunning = stopTick && isTimerRunning (tickTimer);

    if (wasRunning)
        stopTimer (tickTimer);

    const auto result = DialogRunner::runModal (alert);

    if (wasRunning)
        startTimer (tickTimer, tickMs);

    return result;
}
