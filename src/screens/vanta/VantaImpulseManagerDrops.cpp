/*
 * Turns drops, the Delete key and automatic loads into a queue of transfer operations for the
 * memory shown: cabinets in mode 0, a bank of user files in the other modes. Drops on the lists
 * are picked up by the tick through flags, while a drop on the trash is handled at once. A handler
 * with work to send settles space, consent and names first, then fills mQueue and sets mStepReady,
 * which lets stepQueue act on the first entry without waiting for a report. Names are checked
 * again just before a file is written.
 */
#include "screens/vanta/VantaImpulseManager.h"

#include "device/MainTraitement.h"
#include "device/FactoryCabinetNames.h"
#include "device/TransferQueues.h"
#include "ui/DialogRunner.h"
#include "ui/RenameDialogComponent.h"

namespace
{
    constexpr int renameYes = 0, renameYesForAll = 1, renameNo = 2, renameNoForAll = 3;

    juce::Array<int> slotsOf (const ListItemArray& rows)
    {
        juce::Array<int> slots;

        for (auto& row : rows)
            slots.add (row.slot);

        return slots;
    }
}

juce::String VantaImpulseManager::sanitiseDeviceName (const juce::String& name)
{
    return TransferQueues::sanitiseDeviceName (name);
}

// Leaves out the prompt row for free slots. Rows are built from slot 0 without gaps, so a name's
// position here is also its slot, which namesAtWriteTime relies on.
juce::StringArray VantaImpulseManager::deviceNames() const
{
    juce::StringArray names;

    for (auto& row : mDeviceList.mRows)
        if (row.kind != ListBoxItem::kindSectionHeader)
            names.add (row.name);

    return names;
}

// Leaves mDropRow alone, because namesAtWriteTime still reads it while the queue runs.
void VantaImpulseManager::clearDropFlags()
{
    mDeviceList.mInsertMode = false;
    mDeviceList.mDropped = false;
    mDeviceList.mMovedWithinList = false;
}

void VantaImpulseManager::cancelDrop()
{
    clearDropFlags();
    mDeviceList.deselectAllRows();
    mDeviceList.mTargetRows.clear();
    mDeviceList.repaint();
}

// The tick timer is stopped around the dialog because a modal loop still delivers timer callbacks,
// and a tick could then step the queue or take up the same drop again. It restarts only if it was
// running before.
int VantaImpulseManager::runRenameDialog (juce::String& newName, const juce::StringArray& names, const juce::String& name)
{
    RenameDialogComponent dialog (name, newName, names, TransferQueues::maxDeviceNameLength, true);
    dialog.centreAroundComponent (this, dialog.getWidth(), dialog.getHeight());
    const bool wasRunning = isTimerRunning (tickTimer);
    stopTimer (tickTimer);
    const int result = DialogRunner::runModal (dialog);
    dialog.setVisible (false);

    if (wasRunning)
        startTimer (tickTimer, tickMs);

    return result;
}

// Rows dragged from the unit's own list are reordered; files from the computer are written after
// the checks for space, consent and names. Each early return has to clear mDropped, or the next
// tick would handle the same drop again.
void VantaImpulseManager::handleDeviceListDrop()
{
    mStepIndex = 0;
    mDeviceList.mTargetRows.clear();
    mQueue.clear();
    const int d = mDeviceList.mDropRow;

    if (mDeviceList.mMovedWithinList || mDeviceList.mDragFromSelf)
    {
        mTransferItems = mDeviceList.getSelectedElements();

        if (mDeviceList.mInsertMode && d >= 0 && ! mTransferItems.isEmpty())
            mQueue = TransferQueues::reorderSlots (d, slotsOf (mTransferItems));

        // Reset here because clearDropFlags does not do it; left set, the next drop of local files
        // would be taken for a reorder.
        mDeviceList.mDragFromSelf = false;
    }
    else
    {
        const bool cabinets = mMode == 0;
        mTransferItems = cabinets ? mLocalList.getSelectedElements() : mSelectedUserFiles;
        const int n = mTransferItems.size();
        const int slots = mDeviceList.mNumSlots;
        const bool inserting = mDeviceList.mInsertMode;
        // Inserting is measured against the free slots, replacing against the drop row and the
        // total. An empty selection passes the replace test and ends below as nothing to write.
        const bool fits = inserting ? TransferQueues::insertFits (n, slots, mEmptySlots)
                                    : (n < 1 || TransferQueues::replaceFits (n, slots, d));

        if (! fits)
        {
            runAlert ("Warning", cabinets ? "Not enough slots available!\n\nPlease remove some cabinets from your Corvane device and try again.\n"
                                            "The removed cabinets will remain available on your hard drive and online."
                                          : "Not enough slots available!\n\nPlease remove some user files from your Corvane device and try again.",
                      0, true);
            cancelDrop();
            return;
        }

        if (! inserting && n >= 1)
        {
            const auto question = cabinets ? "This operation will replace " + juce::String (n)
                                                 + " Veldmark cabinet(s) on your Corvane device. The replaced cabinets will remain available on your hard drive and online. Do you want to proceed?"
                                           : "This operation will replace " + juce::String (n)
                                                 + " user file(s) on your Corvane device. Do you want to proceed?";

            if (runAlert ("Replace impulse", question, 1, true) == 1)
            {
                cancelDrop();
                return;
            }
        }

        // The unit's names that stay, and with them the names accepted earlier in this drop.
        const auto unitNames = TransferQueues::namesKeptByDrop (deviceNames(), d, n, inserting);
        // unitNames stays fixed for refusing cabinets, while names grows with each accepted row.
        // If two dropped files are both called Room and the unit has no Room, the first keeps its
        // name and the second raises the rename question.
        auto names = unitNames;
        bool renameAll = false, skipAll = false;

        for (int i = 0; i < mTransferItems.size(); ++i)
        {
            auto& row = mTransferItems.getReference (i);
            row.deviceName = sanitiseDeviceName (row.file.getFileNameWithoutExtension());

            // A cabinet already on the unit is refused; one whose sanitised name equals another
            // dropped row's reaches the rename question below.
            if (cabinets && unitNames.contains (row.deviceName))
            {
                // Named, as the refused row may be one of several dropped.
                runAlert ("Warning", "This operation is not permitted. This Veldmark cabinet is already on your Corvane device.\n\n"
                                         + row.deviceName, 0, true);
                cancelDrop();
                return;
            }

            if (! names.contains (row.deviceName))
            {
                names.add (row.deviceName);
                continue;
            }

            int result;
            juce::String newName;

            // After a yes for all, the dialog object serves only for makeUniqueName and is not
            // shown.
            if (renameAll)
            {
                RenameDialogComponent namer (row.file.getFileNameWithoutExtension(), newName, names,
                                             TransferQueues::maxDeviceNameLength, true);
                newName = namer.makeUniqueName (row.file.getFileNameWithoutExtension());
                result = renameYes;
            }
            else if (skipAll)
                result = renameNo;
            else
                result = runRenameDialog (newName, names, row.file.getFileNameWithoutExtension());

            // The unit went while it was asked: the drop stays whole, to be told as not done.
            if (! linkIsUp())
                break;

            if (result == renameYes || result == renameYesForAll)
            {
                row.deviceName = newName;
                // Every accepted name joins the list, so no two slots end with one name.
                names.add (newName);
                renameAll = renameAll || result == renameYesForAll;
            }
            else if (result == renameNo || result == renameNoForAll)
            {
                // The decrement makes up for the removal: taking out row 1 of three moves row 2 to
                // position 1, i drops to 0 and the loop brings it back to 1, so the moved row is
                // still checked.
                mTransferItems.remove (i--);
                skipAll = skipAll || result == renameNoForAll;
            }
            else
            {
                // Closed without an answer: nothing of this drop is written.
                cancelDrop();
                return;
            }
        }

        if (mTransferItems.isEmpty())
        {
            clearDropFlags();
            mDeviceList.repaint();
            return;
        }

        juce::Array<juce::File> files;
        juce::StringArray deviceNamesOfRows;

        for (auto& row : mTransferItems)
        {
            files.add (row.file);
            deviceNamesOfRows.add (row.deviceName);
        }

        if (inserting)
            mQueue = TransferQueues::insertFiles (d, files, deviceNamesOfRows);
        else
            mQueue = TransferQueues::replaceFiles (d, mDeviceList.mUsedSlots, files, deviceNamesOfRows);

        // Tested after the queue is built, so that stopQueue has entries to name before it clears
        // them.
        if (! linkIsUp())
        {
            cancelDrop();
            stopQueue ("The connection to your Corvane device was lost.");
            return;
        }
    }

    clearDropFlags();
    mDeviceList.mTargetRows.clear();
    mDeviceList.repaint();

    if (! mQueue.isEmpty())
    {
        mDeviceList.deselectAllRows();
        mStepReady = true;
        // What the user confirmed goes to the unit now, not on a later tick.
        stepQueue();
    }
}

void VantaImpulseManager::handleLocalListDrop()
{
    // Unit rows dropped on the computer's list: nothing is copied to the computer.
    mStepIndex = 0;
    mQueue.clear();
    // Left set, this flag would bring each tick back here, and tick returns before stepQueue in
    // that case.
    mLocalList.mDropped = false;
    mDeviceList.mTargetRows.clear();
    mDeviceList.repaint();
}

void VantaImpulseManager::itemDragMove (const SourceDetails& details)
{
    const bool fromDeviceList = details.sourceComponent.get() == &mDeviceList;
    const bool inTrash = mTrashImage.getBounds().contains (details.localPosition);
    mAction.setText (fromDeviceList && inTrash ? "ERASE" : juce::String(), juce::dontSendNotification);
}

void VantaImpulseManager::itemDropped (const SourceDetails& details)
{
    if (! mTrashImage.getBounds().contains (details.localPosition))
        return;

    if (details.sourceComponent.get() == &mDeviceList)
    {
        confirmErase();
        return;
    }

    if (mMode != 0)
        runAlert ("Erase user files", "This operation is not possible on local user files.", 0, false);
    else
        runAlert ("Erase Cabinets", "This operation is not possible on local Veldmark cabinets.", 0, false);

    mQueue.clear();
}

void VantaImpulseManager::confirmErase()
{
    mDeviceList.mTargetRows.clear();
    // Taken before the question, because the tick keeps running under this alert and a rebuild of
    // the list clears the selection. The count in the text and the slots in the queue thus come
    // from the same rows.
    const auto rows = mDeviceList.getSelectedElements();
    const int n = rows.size();

    if (n == 0)
        return;

    const bool bank = mMode != 0;
    const auto title = bank ? "Erase user files" : "Erase Cabinets";
    const auto text = bank ? "This operation will erase " + juce::String (n) + " user file(s)"
                                 + " from your Corvane device. Do you want to proceed?"
                           : "This operation will erase " + juce::String (n)
                                 + " Veldmark cabinet(s) from your Corvane device. The erased cabinets will remain available on your hard drive and online. Do you want to proceed?";

    // Result 0 is the consent; any other result queues no erase.
    if (runAlert (title, text, 1, false) != 0)
    {
        mQueue.clear();
        return;
    }

    mStepIndex = 0;
    mTransferItems = rows;
    mQueue = TransferQueues::eraseSlots (slotsOf (rows));

    if (! mQueue.isEmpty())
    {
        clearDropFlags();
        mDeviceList.deselectAllRows();
        mStepReady = true;
        stepQueue();
    }
}

// F without Ctrl falls through unhandled. Delete counts only when the key came from the unit's
// list, so pressing it in the search field does not start an erase.
bool VantaImpulseManager::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    if (key.getKeyCode() == 'f' || key.getKeyCode() == 'F')
    {
        if (key.getModifiers().isCtrlDown())
        {
            mSearchField.selectAll();
            mSearchField.grabKeyboardFocus();
            return true;
        }
    }

    if (key.getKeyCode() == juce::KeyPress::deleteKey && origin == &mDeviceList)
    {
        confirmErase();
        return true;
    }

    return false;
}

// Replays the finished entries on the names of the shown list. With A, B, C on the unit, a
// finished erase of slot 1 leaves A, C, and a finished move from 1 to 0 then gives C, A. This
// needs positions equal to slots, and removing a name closes the gap.
juce::StringArray VantaImpulseManager::namesAtWriteTime() const
{
    auto names = deviceNames();
    bool erased = false;

    // The list is rebuilt only when the queue ends: the erases and moves already run are
    // applied to it, so that a name erased earlier in the queue is free again.
    for (int j = 0; j < mStepIndex && j < mQueue.size(); ++j)
    {
        const auto& op = mQueue.getReference (j);

        if (op.kind == TransferOperation::kindErase)
        {
            names.remove (op.slot);
            erased = true;
        }
        else if (op.kind == TransferOperation::kindMove)
            names.move (op.sourceSlot, op.slot);
    }

    // After an erase the replayed list is the answer; taking out the drop's rows as well could
    // free a name the unit still holds.
    if (erased)
        return names;

    return TransferQueues::namesKeptByDrop (names, mDeviceList.mDropRow, mTransferItems.size(), mDeviceList.mInsertMode);
}

// Last check before a write, called by actOnEntry. True means that name may be written, perhaps
// after the user changed it; false makes the caller take the entry out of the queue.
bool VantaImpulseManager::checkDuplicates (juce::String& name)
{
    const auto names = namesAtWriteTime();

    if (! names.contains (name))
        return true;

    if (mMode != 0)
    {
        juce::String newName;

        if (runRenameDialog (newName, names, name) == renameYes && newName.isNotEmpty())
        {
            name = newName;
            return true;
        }

        return false;
    }

    runAlert ("Warning", "This operation is not permitted. This cabinet is already on your Corvane device.\n\n" + name, 0, true);
    cancelDrop();
    return false;
}

// Does nothing while a queue exists, so a running transfer is not replaced. The first step is left
// to the tick.
void VantaImpulseManager::queueCorruptedSlotCleaning()
{
    if (! mQueue.isEmpty())
        return;

    mStepIndex = 0;
    mDeviceList.mTargetRows.clear();
    juce::StringArray names;

    for (auto& row : mDeviceList.mRows)
        names.add (row.kind == ListBoxItem::kindSectionHeader ? juce::String() : row.name);

    mQueue = TransferQueues::cleanCorruptedSlots (names);

    if (! mQueue.isEmpty())
    {
        clearDropFlags();
        mDeviceList.deselectAllRows();
        mStepReady = true;
    }
}

// mController must be set. buildDeviceList gets here only after counting free slots, and it counts
// them only with a controller.
void VantaImpulseManager::queuePendingFile (int freeSlot)
{
    const auto file = mController->mFileToStore;
    mQueue.clear();
    TransferOperation op;
    op.kind = TransferOperation::kindWrite;
    op.status = TransferOperation::statusQueued;
    op.file = file;
    op.slot = freeSlot;
    // A user file gets no name yet; actOnEntry derives one from the file just before the write.
    op.deviceName = mMode == 0 ? file.getFileNameWithoutExtension() : juce::String();
    mQueue.add (op);
    // Cleared together with the stored file, so that the next rebuild of the list does not queue
    // it again.
    mSendPending = false;
    mController->mFileToStore = juce::File();
    mCloseWhenDone = true;
    clearDropFlags();
    mDeviceList.deselectAllRows();
    mStepReady = true;
}

// filterFinished calls this after buildLocalList, because the rows of the local list supply the
// files to load from.
void VantaImpulseManager::queueDefaultCabinets()
{
    if (mController == nullptr)
        return;

    mQueue.clear();
    mDeviceList.mTargetRows.clear();
    const int autoLoad = mController->mLaunchedForUnit;
    auto factoryNames = mController->mVantaDefaultCabinets[0];

    if (factoryNames.isEmpty())
        factoryNames = getFactoryCabinetNames (mController->mProductType.load());

    const auto unitNames = deviceNames();
    juce::Array<juce::File> catalogue;

    for (auto& row : mLocalList.mRows)
        catalogue.add (row.file);

    juce::StringArray missing;
    auto queue = TransferQueues::loadFactoryCabinets (autoLoad, factoryNames, unitNames, catalogue, missing);

    // Mode 1 keeps what the unit holds: the missing cabinets go to the free slots from the first
    // on, never over an occupied slot. Mode 3 empties the unit first. Either way a cabinet
    // missing on disk leaves no gap.
    int nextSlot = autoLoad == 3 ? 0 : unitNames.size();

    for (auto& op : queue)
    {
        if (op.kind != TransferOperation::kindWrite)
            continue;

        // Writes are numbered afresh in queue order: with three cabinets on the unit, mode 1 gives
        // the first write slot 3 and the next slot 4, while mode 3 starts at 0.
        op.slot = op.sourceSlot = nextSlot++;

        // Kind -1 only marks the entry for the loop below, which runs backwards so that a removal
        // does not shift entries still to be looked at.
        if (! op.file.existsAsFile() || op.slot >= numCabinetSlots)
            op.kind = -1;
    }

    for (int i = queue.size(); --i >= 0;)
        if (queue.getReference (i).kind < 0)
            queue.remove (i);

    mStepIndex = 0;
    mQueue = queue;

    if (! mQueue.isEmpty())
    {
        // updateProgressDisplay compares the size of this array with the number of cabinets on the
        // computer to choose how it counts.
        mTransferItems = mLocalList.mRows;
        mCloseWhenDone = true;
        clearDropFlags();
        mDeviceList.deselectAllRows();
        mStepReady = true;
    }
}

// Without a drag over the list the label is left alone, so the ERASE text and the step labels
// survive the tick.
void VantaImpulseManager::showDragHints()
{
    if (! mDeviceList.mDragOver)
        return;

    const int d = mDeviceList.mDropRow;
    juce::String hint;

    if (mDeviceList.mDragFromSelf)
    {
        // A single row dropped just below itself stays where it is: with row 4 selected, an insert
        // at 5 changes nothing, so no hint is given.
        const bool noOp = mDeviceList.getNumSelectedRows() == 1 && d == mDeviceList.getSelectedRow (0) + 1;

        if (mDeviceList.mInsertMode && d >= 0 && ! noOp)
            hint = "MOVE";
    }
    else if (mDeviceList.mInsertMode)
        hint = "INSERT";
    else if (d >= 0 && d < mDeviceList.mRows.size() && mDeviceList.getRowKind (d) == ListBoxItem::kindSectionHeader)
        hint = "ADD";
    else if (d >= 0)
        hint = "REPLACE";

    mAction.setText (hint, juce::dontSendNotification);
}
