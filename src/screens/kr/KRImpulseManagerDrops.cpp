/*
 * Turns a drop on the unit list into queued steps, either moving the unit's own slots or writing
 * files from the computer. The kind of drag picks the branch, which copies the dragged rows into
 * mSavedRows. For files it then checks for room, asks before replacing, and settles a name for
 * each row before mQueue is filled. A refusal or a declined question leaves mQueue empty, and that
 * is how the caller knows there is nothing to start.
 */
#include "screens/kr/KRImpulseManager.h"

#include "device/TransferQueues.h"
#include "files/NameRules.h"
#include "screens/ManagerScreens.h"

namespace
{
    bool containsName (const juce::StringArray& names, const juce::String& name)
    {
        for (auto& n : names)
            if (TransferQueues::sameDeviceName (n, name))
                return true;

        return false;
    }
}

// Drops only the marks of the drag. mQueue, mSavedRows and mDropRow stay as they are, so a queue
// just built survives this call.
void KRImpulseManager::clearDropState()
{
    mUnitList.mInsertMode = false;
    mUnitList.mDropped = false;
    mUnitList.mDragFromSelf = false;
    mUnitList.mTargetRows.clear();
    mUnitList.repaint();
}

void KRImpulseManager::refuseNotEnoughSlots()
{
    runAlert ("Warning", isUserMode()
                  ? "Not enough slots available!\n\nPlease remove some user files from your Corvane device and try again."
                  : "Not enough slots available!\n\nPlease remove some cabinets from your Corvane device and try again.\n"
                    "The removed cabinets will remain available on your hard drive and online.", 0);
    clearDropState();
    mUnitList.deselectAllRows();
}

void KRImpulseManager::handleUnitListDrop()
{
    // A drop never replaces a queue that is running; only the browser stays usable meanwhile.
    if (! mQueue.isEmpty() || mUnitList.mDropRow < 0)
    {
        // A negative drop row gives no slot to aim at, so only the marks of the drag are removed.
        clearDropState();
        return;
    }

    mQueueIndex = 0;
    mUnitList.mTargetRows.clear();
    mQueue.clear();

    if (mUnitList.mDragFromSelf)
        queueReorder();
    else
        queueComputerItems();

    // The marks are cleared only after the branch has run, because both branches read mDropRow and
    // the file branch also reads mInsertMode.
    clearDropState();

    if (! mQueue.isEmpty())
    {
        mUnitList.deselectAllRows();
        mStepReady = true;
        // What the user confirmed goes to the unit now, not on a later tick.
        runSteps();
    }
}

void KRImpulseManager::queueReorder()
{
    mSavedRows.clear();
    juce::Array<int> slots;

    for (auto& row : mUnitList.getSelectedElements())
    {
        mSavedRows.add (row);
        slots.add (row.slot);
    }

    // Below the last used slot there is nothing to move past.
    const int target = juce::jmin (mUnitList.mDropRow, mUnitList.mUsedSlots);
    // mUsedSlots is also the number of the first free slot. With 12 used slots, a drop on row 30
    // becomes target 12.
    mQueue = TransferQueues::reorderSlots (target, slots);
}

void KRImpulseManager::queueComputerItems()
{
    if (isUserMode())
    {
        // In user mode the rows are those selectionChanged gathered, with selected folders already
        // replaced by their files.
        mSavedRows = mBrowserRows;
    }
    else
    {
        mSavedRows.clear();

        for (auto& row : mLocalList.getSelectedElements())
            mSavedRows.add (row);
    }

    const int n = mSavedRows.size();
    // The unit packs its slots: a drop below the last used slot adds right after it.
    const bool inserting = mUnitList.mInsertMode || mUnitList.mDropRow >= mUnitList.mUsedSlots;
    // With 12 used slots, a drop on row 20 inserts at 12, while a drop on row 5 outside insert
    // mode replaces from row 5.
    const int target = juce::jmin (mUnitList.mDropRow, mUnitList.mUsedSlots);

    if (inserting)
    {
        if (! TransferQueues::insertFits (n, numSlots, mEmptySlots))
        {
            refuseNotEnoughSlots();
            return;
        }
    }
    else if (n > 0)
    {
        // A replace overwrites what is there, so the test takes the drop row instead of the count
        // of empty slots.
        if (! TransferQueues::replaceFits (n, numSlots, target))
        {
            refuseNotEnoughSlots();
            return;
        }

        const auto count = juce::String (n);
        const auto answer = isUserMode()
            ? runAlert ("Replace impulse", "This operation will replace " + count + " user file(s) on your Corvane device. Do you want to proceed?", 1)
            : runAlert ("Replace impulse", "This operation will replace " + count + " Veldmark cabinet(s) on your Corvane device. "
                                           "The replaced cabinets will remain available on your hard drive and online. Do you want to proceed?", 1);

        // Answer 0 means go ahead. Any other answer ends the drop before a name is checked or a
        // step queued.
        if (answer != 0)
        {
            clearDropState();
            mUnitList.deselectAllRows();
            return;
        }
    }

    if (! nameDroppedRows (TransferQueues::namesKeptByDrop (unitNames(), target, n, inserting)) || mSavedRows.isEmpty())
        return;

    juce::Array<juce::File> files;
    juce::StringArray names;

    for (auto& row : mSavedRows)
    {
        files.add (row.file);
        names.add (row.deviceName);
    }

    // Kept for checkDuplicates, which repeats the name test with the same kind of drop and the
    // same row.
    mCheckInserts = inserting;
    mCheckDropRow = target;
    mQueue = inserting ? TransferQueues::insertFiles (target, files, names)
                       : TransferQueues::replaceFiles (target, mUnitList.mUsedSlots, files, names);

    // nameDroppedRows returns true when the link goes during its prompt, so a lost link is told
    // here, after the queue is filled.
    if (! ManagerScreens::linkIsUp())
        stopQueue ("The Corvane device was disconnected.");
}

// Gives each saved row its device name and compares it with the names that stay on the unit and
// with those of the rows before it. Two dropped files with the same device name therefore clash
// with each other. A clash refuses the whole drop for cabinets; in user mode the row is renamed or
// left out. False means refused.
bool KRImpulseManager::nameDroppedRows (juce::StringArray collected)
{
    bool renameAll = false, skipAll = false;

    for (int i = 0; i < mSavedRows.size();)
    {
        auto& row = mSavedRows.getReference (i);
        row.deviceName = TransferQueues::deviceNameForFile (row.file);

        if (containsName (collected, row.deviceName))
        {
            if (! isUserMode())
            {
                runAlert ("Warning", "This operation is not permitted. This Veldmark cabinet is already on your Corvane device.\n\n"
                                             + row.deviceName, 0);
                clearDropState();
                mUnitList.deselectAllRows();
                return false;
            }

            juce::String entered = NameRules::makeUniqueName (row.deviceName, TransferQueues::maxDeviceNameLength, collected);
            // -1 means the user must still be asked. After "rename all" the suggested unique name
            // is taken without a prompt.
            int answer = skipAll ? 3 : (renameAll ? 1 : -1);

            // A name typed in follows the unit's rule and is checked again.
            while (answer == -1)
            {
                answer = runRenameDialog (row.deviceName, entered, collected);

                // The unit went while it was asked: the drop stays whole, to be told as not done.
                if (! ManagerScreens::linkIsUp())
                    return true;

                entered = TransferQueues::sanitiseDeviceName (entered);

                if ((answer == 0 || answer == 1) && containsName (collected, entered))
                    answer = -1;
            }

            if (answer != 0 && answer != 1)
            {
                // Closing the prompt without a choice drops the row like "No".
                skipAll = skipAll || answer == 3;
                // The next row moves into index i, so i must not advance here.
                mSavedRows.remove (i);
                continue;
            }

            renameAll = renameAll || answer == 1;
            row.deviceName = entered;
        }

        collected.add (row.deviceName);
        ++i;
    }

    return true;
}
