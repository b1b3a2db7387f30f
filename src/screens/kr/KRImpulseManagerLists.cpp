/*
 * Fills the two lists from the unit's slots and the computer's cabinets, follows the browser's
 * selection, and queues the work that does not start as a drop on the unit list: erases, slot
 * cleaning, factory cabinets and a file handed over by the controller. The unit list is the source
 * for the names on the unit, so it must be built before the local list or browser rows are marked
 * as present. Methods that fill mQueue raise mStepReady; a confirmed erase also runs its steps at
 * once, while the others leave that to a later call.
 */
#include "screens/kr/KRImpulseManager.h"

#include "device/FactoryCabinetNames.h"
#include "device/Log.h"
#include "device/MainTraitement.h"
#include "device/NameTables.h"
#include "device/TransferQueues.h"
#include "files/ComputerCabinets.h"
#include "files/FolderListing.h"
#include "files/NameRules.h"
#include "usb/LinkClock.h"

namespace
{
    // In a user bank this first byte marks a free slot, just as 0 does.
    constexpr int userFreeStatus = 255;

    juce::String categoryOf (int instrument)
    {
        return instrument == 1 ? "Bass" : "Guitar";
    }

    // Leaves the slot, the presence mark and the device name unset. buildLocalList sets the mark
    // where it is shown, and nameDroppedRows sets the name on a drop.
    ListBoxItem cabinetRow (const CabinetRecord& record)
    {
        ListBoxItem row;
        row.kind = 0;
        row.name = record.name;
        row.category = categoryOf (record.instrument);
        row.sizeName = getCabinetSizeName (record.size);
        row.file = record.file;
        return row;
    }
}

// The hint row is left out, since its text would otherwise count as a name on the unit. Rows are
// added from slot 0 without gaps, so the index of a name is also its slot.
juce::StringArray KRImpulseManager::unitNames() const
{
    juce::StringArray names;

    for (auto& row : mUnitList.mRows)
        if (row.kind != ListBoxItem::kindSectionHeader)
            names.add (row.name);

    return names;
}

// Reads from slot 0 and stops at the first slot that holds no entry, so the used slots form one
// block and mUsedSlots is also the first free slot. With slots 0 to 11 filled and slot 12 free,
// mUsedSlots is 12, the hint row stands at 12 and mEmptySlots is 38. A full unit gets no hint row
// and shows 0 empty slots.
void KRImpulseManager::buildDeviceList()
{
    mUnitList.deselectAllRows();
    mUnitList.mRows.clear();
    mUnitList.mUsedSlots = 0;
    // There is one time for each mode, so mMode must stay within 0 to 4. It is taken before any
    // slot is read.
    mListBuildTime[(size_t) mMode] = LinkClock::nowMs();
    mEmptySlots = 0;
    mUnitList.setNumSlots (numSlots);

    auto hintRow = [this] (int slot, const char* text)
    {
        ListBoxItem row;
        row.kind = ListBoxItem::kindSectionHeader;
        row.slot = slot;
        row.name = text;
        mUnitList.mRows.add (row);
        mEmptySlots = numSlots - slot;

        // A handed-over file is taken as soon as a free slot is known. When no free slot turns up,
        // mPendingFile stays set.
        if (mPendingFile)
            takePendingFile (slot);
    };

    if (mController != nullptr)
    {
        for (int slot = 0; slot < numSlots; ++slot)
        {
            ListBoxItem row;
            row.slot = slot;

            if (mMode == 0)
            {
                const auto record = mController->getKRCabinetSlot (slot);
                const int status = record.bytes[0];

                // A status above 1 is neither an entry nor a free slot. The list ends here without
                // a hint row and mEmptySlots stays 0.
                if (status > 1)
                    break;

                if (status == 0)
                {
                    hintRow (slot, "Drop your local cabinets here.");
                    break;
                }

                row.kind = 0;
                row.name = record.getName();
                row.category = record.getKind() != 0 ? "Bass" : "Guitar";
                row.sizeName = getCabinetSizeName (record.bytes[(size_t) CabinetSlotRecord::sizeCodeOffset]);
            }
            else
            {
                // Mode 0 is the cabinets, so mode 1 reads user bank 0.
                const auto record = mController->getUserImpulseSlot (mMode - 1, slot);
                const int status = record.bytes[0];

                // This test must come before the one for a status above 1, or a free slot marked
                // 255 would end the list without its hint row or its count of empty slots.
                if (status == 0 || status == userFreeStatus)
                {
                    hintRow (slot, "Drop your local user files here.");
                    break;
                }

                if (status > 1)
                    break;

                row.kind = ListBoxItem::kindNameOnly;
                row.name = record.getName();
            }

            mUnitList.mRows.add (row);
            // Only entries are counted; the hint row is added elsewhere and leaves this number
            // alone.
            ++mUnitList.mUsedSlots;
        }
    }

    mEmptySlotLabel.setText ("Empty slots : " + juce::String (mEmptySlots), juce::dontSendNotification);
    mUnitList.mTargetRows.clear();
    mUnitList.updateContent();
    mUnitList.repaint();
}

// Makes a queue of one write into freeSlot, in place of what mQueue held. It is called from
// buildDeviceList, inside its test that mController is set, and relies on that.
void KRImpulseManager::takePendingFile (int freeSlot)
{
    const auto file = mController->mFileToStore;
    mQueue.clear();
    TransferOperation op;
    op.kind = TransferOperation::kindWrite;
    op.status = TransferOperation::statusQueued;
    op.slot = freeSlot;
    op.file = file;

    // Every name sent to the unit follows its name rule.
    if (mMode == 0)
        op.deviceName = TransferQueues::deviceNameForFile (file);

    mQueue.add (op);
    // The write is an insert at the first free slot, and checkDuplicates must judge its name that
    // way.
    mCheckInserts = true;
    mCheckDropRow = freeSlot;
    // The flag and the controller's file are cleared together, so rebuilding the list does not
    // queue the file twice. The step keeps its own copy of the path.
    mPendingFile = false;
    mController->mFileToStore = juce::File();
    mPendingQueued = true;
    mStepReady = true;
    clearDropState();
}

// Stays empty in user mode, without a controller and in link mode 1. With auto-load it shows just
// the factory cabinets found on this computer; otherwise it shows the whole catalogue, each row
// marked if the unit already has it.
void KRImpulseManager::buildLocalList()
{
    mLocalList.mRows.clear();

    if (isUserMode() || mController == nullptr || mController->mLinkMode.load() == 1)
    {
        mLocalList.updateContent();
        return;
    }

    const auto catalogue = ComputerCabinets::getList();
    const auto onUnit = unitNames();

    // The file is compared by the name it would get on the unit, not by its plain file name.
    auto presentOnUnit = [&onUnit] (const juce::File& file)
    {
        const auto name = TransferQueues::deviceNameForFile (file);

        for (auto& n : onUnit)
            if (TransferQueues::sameDeviceName (n, name))
                return true;

        return false;
    };

    if (isAutoLoad())
    {
        // Each factory cabinet is found by its name, never by its place in a list.
        for (auto& factoryName : getFactoryCabinetNames (mController->mProductType.load()))
            for (auto& record : catalogue)
                if (TransferQueues::sameDeviceName (TransferQueues::deviceNameForFile (record.file),
                                                    TransferQueues::sanitiseDeviceName (factoryName)))
                {
                    // The outer loop keeps the order of the factory names. The break takes the
                    // first matching file, so a name adds one row at most, and a name without a
                    // file adds none.
                    mLocalList.mRows.add (cabinetRow (record));
                    break;
                }
    }
    else
    {
        for (auto& record : catalogue)
        {
            auto row = cabinetRow (record);
            row.presentOnDevice = presentOnUnit (record.file) ? 1 : 0;
            mLocalList.mRows.add (row);
        }
    }

    mLocalList.updateContent();

    if (mPendingFile)
        for (int i = 0; i < mLocalList.mRows.size(); ++i)
            if (mLocalList.mRows.getReference (i).file == mController->mFileToStore)
            {
                // While the handed-over file still waits for a slot, it is selected and scrolled
                // into view.
                mLocalList.selectRow (i);
                mLocalList.scrollToEnsureRowIsOnscreen (i);
                break;
            }

    if (! isAutoLoad())
    {
        mLeftTitle.setText ("Local Veldmark cabinets : " + juce::String (mLocalList.mRows.size()), juce::dontSendNotification);
        mLeftTitle.setTooltip ("Path : " + gCabinetFolder.getFullPathName());
        mLeftCount.setText ("Selected files: " + juce::String (mLocalList.getNumSelectedRows()), juce::dontSendNotification);
    }

    mLocalList.repaint();
}

// Rebuilds mBrowserRows from the browser's selection, with a folder replaced by the sound files
// listed in it. queueComputerItems later takes these rows as they stand, so they must match what
// the user sees selected. The number of selected items is noted for followSelection.
void KRImpulseManager::selectionChanged()
{
    mSeenBrowserSelection = mBrowser->getNumSelectedFiles();
    mBrowserRows.clear();
    const auto folder = mController != nullptr ? mController->mUserImpulseFolder : juce::File();
    const auto onUnit = unitNames();

    auto addRow = [this, &onUnit] (const juce::File& f)
    {
        ListBoxItem row;
        row.kind = ListBoxItem::kindNameOnly;
        row.name = f.getFileName();
        row.file = f;
        const auto name = TransferQueues::deviceNameForFile (f);

        for (auto& n : onUnit)
            if (TransferQueues::sameDeviceName (n, name))
                row.presentOnDevice = 1;

        mBrowserRows.add (row);
    };

    for (int i = 0; i < mBrowser->getNumSelectedFiles(); ++i)
    {
        const auto item = mBrowser->getSelectedFile (i);

        // The browser keeps naming a file it had selected after the file is gone.
        if (! item.exists())
            continue;

        if (item == folder)
        {
            // Selecting the user folder itself does not add its contents. The rows gathered so far
            // stay, and the drag description is left as it was.
            mLeftCount.setText ("Selected files: " + juce::String (mBrowserRows.size()), juce::dontSendNotification);
            return;
        }

        if (mFilter.isFileSuitable (item) && ! item.isDirectory())
            addRow (item);
        else if (item.isDirectory())
            for (const auto& file : FolderListing::findChildFiles (item, juce::File::findFiles, "*.kur;*.wav;*.aif;*.aiff"))
                addRow (file);
    }

    // The drag description lists the row numbers, so three rows give "0 1 2".
    juce::StringArray indices;

    for (int i = 0; i < mBrowserRows.size(); ++i)
        indices.add (juce::String (i));

    // Only the tree view takes this description; with another kind of display the cast gives null
    // and the step is skipped.
    if (auto* tree = dynamic_cast<juce::FileTreeComponent*> (mBrowser->getDisplayComponent()))
        tree->setDragAndDropDescription (indices.isEmpty() ? juce::String ("DragAndDrop") : indices.joinIntoString (" "));

    mLeftCount.setText ("Selected files: " + juce::String (mBrowserRows.size()), juce::dontSendNotification);
}

// Keeps the controller's folder the same as the browser's root, which selectionChanged needs to
// recognise that folder in a selection.
void KRImpulseManager::browserRootChanged (const juce::File& newRoot)
{
    if (mController != nullptr)
        mController->mUserImpulseFolder = newRoot;
}

void KRImpulseManager::selectedRowChanged (int)
{
    mLeftCount.setText ("Selected files: " + juce::String (mLocalList.getNumSelectedRows()), juce::dontSendNotification);
}

void KRImpulseManager::followSelection()
{
    // A listing made anew (after a transfer, a folder change) drops the selection without
    // telling anyone: the count follows what is selected, not what was.
    if (! mQueue.isEmpty())
        return;

    if (isUserMode())
    {
        // A file can vanish while the number of selected items stays the same, so the files are
        // checked as well as the count.
        const bool fileGone = std::any_of (mBrowserRows.begin(), mBrowserRows.end(),
                                           [] (const ListBoxItem& row) { return ! row.file.exists(); });

        if (fileGone || mBrowser->getNumSelectedFiles() != mSeenBrowserSelection)
            selectionChanged();
    }
    else if (! isAutoLoad())
    {
        const auto text = "Selected files: " + juce::String (mLocalList.getNumSelectedRows());

        // The label is touched only when its text would change.
        if (mLeftCount.getText() != text)
            mLeftCount.setText (text, juce::dontSendNotification);
    }
}

//==============================================================================
void KRImpulseManager::itemDragMove (const SourceDetails& details)
{
    // The word shows only while entries of the unit are held over the trash; any other position or
    // source clears it.
    const bool erase = details.sourceComponent.get() == &mUnitList
                    && mTrashImage.getBounds().contains (details.localPosition.toInt());
    mAction.setText (erase ? "ERASE" : juce::String(), juce::dontSendNotification);
}

void KRImpulseManager::itemDropped (const SourceDetails& details)
{
    // A running queue is never replaced by a drop (the browser stays usable while it runs).
    if (! mQueue.isEmpty() || ! mTrashImage.getBounds().contains (details.localPosition.toInt()))
        return;

    // Only entries of the unit can be erased. Rows from the computer get a refusal and nothing is
    // queued.
    if (details.sourceComponent.get() == &mUnitList)
    {
        confirmErase();
        return;
    }

    if (isUserMode())
        runAlert ("Erase user files", "This operation is not possible on local user files.", 0);
    else
        runAlert ("Erase Cabinets", "This operation is not possible on local Veldmark cabinets.", 0);

    mQueue.clear();
}

bool KRImpulseManager::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    if (origin == &mUnitList && key.getKeyCode() == juce::KeyPress::deleteKey)
    {
        // Delete opens the question only when no queue is loaded and the index is back at 0. The
        // key counts as handled either way, so it goes no further.
        if (mQueue.isEmpty() && mQueueIndex == 0)
            confirmErase();

        return true;
    }

    return false;
}

// Copies the selected entries before asking, then queues the erase from that copy. The rows and
// their slot numbers are thus fixed before the list is deselected.
void KRImpulseManager::confirmErase()
{
    mUnitList.mTargetRows.clear();
    ListItemArray selected;

    // The hint row can be selected too, but it stands for a free slot and has nothing to erase.
    for (auto& row : mUnitList.getSelectedElements())
        if (row.kind != ListBoxItem::kindSectionHeader)
            selected.add (row);

    const auto n = juce::String (selected.size());
    const auto answer = isUserMode()
        ? runAlert ("Erase user files", "This operation will erase " + n + " user file(s)" + " from your Corvane device. Do you want to proceed?", 1)
        : runAlert ("Erase Cabinets", "This operation will erase " + n + " Veldmark cabinet(s) from your Corvane device. "
                                      "The erased cabinets will remain available on your hard drive and online. Do you want to proceed?", 1);
    // The queue and its index are reset whatever the answer, so a declined erase leaves nothing to
    // run.
    mQueue.clear();
    mQueueIndex = 0;

    if (answer != 0)
        return;

    mSavedRows = selected;
    juce::Array<int> slots;

    for (auto& row : mSavedRows)
        slots.add (row.slot);

    mQueue = TransferQueues::eraseSlots (slots);

    if (! mQueue.isEmpty())
    {
        clearDropState();
        mUnitList.deselectAllRows();
        mStepReady = true;
        runSteps();
    }
}

// Hands the names over in row order, one for each row, so that a position in the array is a slot
// number. The hint row keeps its place, but its text is not passed on as the name of an entry. A
// running queue is left alone, and the steps are not started here.
void KRImpulseManager::queueCorruptedSlotCleaning()
{
    if (! mQueue.isEmpty())
        return;

    mQueueIndex = 0;
    mUnitList.mTargetRows.clear();
    juce::StringArray names;

    for (auto& row : mUnitList.mRows)
        names.add (row.kind == ListBoxItem::kindSectionHeader ? juce::String() : row.name);

    mQueue = TransferQueues::cleanCorruptedSlots (names);

    if (! mQueue.isEmpty())
    {
        clearDropState();
        mUnitList.deselectAllRows();
        mStepReady = true;
    }
}

// Replaces any queue with the writes of the factory cabinets, worked out from the names already on
// the unit and the files on this computer. Without a controller the queue is just left empty.
void KRImpulseManager::queueDefaultCabinets()
{
    mQueue.clear();
    mUnitList.mTargetRows.clear();

    if (mController == nullptr)
        return;

    juce::Array<juce::File> catalogueFiles;

    for (auto& record : ComputerCabinets::getList())
        catalogueFiles.add (record.file);

    juce::StringArray missing;
    // The call also fills missing with the cabinets that have no file here. Missing names do not
    // stop the rest: whatever was queued still goes ahead.
    mQueue = TransferQueues::loadFactoryCabinets (mController->mLaunchedForUnit,
                                                  getFactoryCabinetNames (mController->mProductType.load()),
                                                  unitNames(), catalogueFiles, missing);

    // The shell's missing-cabinet window offers the download; the log names them.
    if (! missing.isEmpty())
        writeLogLine ("Factory cabinets not on this computer: " + missing.joinIntoString (", "));

    if (! mQueue.isEmpty())
    {
        mSavedRows = mLocalList.mRows;
        // checkDuplicates is to treat these writes as inserts from row 0, not as replacing what
        // the unit holds.
        mCheckInserts = true;
        mCheckDropRow = 0;
        mPendingQueued = true;
        clearDropState();
        mUnitList.deselectAllRows();
        mStepReady = true;
    }
}

bool KRImpulseManager::checkDuplicates (juce::String& name)
{
    // Against what the unit holds now: the erases a queue began with have emptied their slots.
    const auto onUnit = TransferQueues::namesAfterDoneSteps (unitNames(), mQueue);
    // Uses the row and kind of drop noted when the queue was made, so both must be set along with
    // the queue.
    const auto collected = TransferQueues::namesKeptByDrop (onUnit, mCheckDropRow, mSavedRows.size(), mCheckInserts);
    bool clash = false;

    for (auto& n : collected)
        clash = clash || TransferQueues::sameDeviceName (n, name);

    if (! clash)
        return true;

    if (isUserMode())
    {
        juce::String entered = NameRules::makeUniqueName (name, TransferQueues::maxDeviceNameLength, collected);

        // Only a plain rename, answer 0, is accepted here; the other answers refuse the write.
        if (runRenameDialog (name, entered, collected) != 0)
            return false;

        // The typed name is brought under the unit's name rule and handed back through name, so
        // the caller must use name as it stands after the call.
        name = TransferQueues::sanitiseDeviceName (entered);
        return true;
    }

    // A cabinet cannot be renamed, so the clash is only reported. The queue is not touched here;
    // the caller acts on the false result.
    runAlert ("Warning", "This operation is not permitted. This cabinet is already on your Corvane device.\n\n" + name, 0);
    clearDropState();
    mUnitList.deselectAllRows();
    return false;
}
