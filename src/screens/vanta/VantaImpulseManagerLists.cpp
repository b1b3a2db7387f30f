/*
 * Fills the two lists of the screen and keeps the user file browser in step with them. The unit's
 * list is built from the slot records held by the controller, and the local list from the results
 * of a filter thread. The catalogue thread's result becomes the filter thread's input, and both
 * threads report through flags and an async update, so the lists change on the message thread. In
 * the user file modes the browser's selection is collected into rows for a later drop, and the
 * folders left open are put back after a refresh.
 */
#include "screens/vanta/VantaImpulseManager.h"

#include "device/MainTraitement.h"
#include "device/NameTables.h"
#include "files/ComputerCabinets.h"
#include "files/FolderListing.h"
#include "files/RegularFile.h"
#include "ui/UiResources.h"
#include "usb/LinkClock.h"

namespace
{
    // Values of the first byte of a slot record. In the cabinet table 0 is a free slot and 2 or
    // more ends the list; in a user bank both 0 and 255 count as free.
    constexpr uint8_t freeCabinet = 0;
    constexpr uint8_t firstListEnd = 2;
    constexpr uint8_t erasedUserSlot = 255;

    // The name is only a prompt for the user. Other code knows the row as a free slot by its kind,
    // and its slot number is where the first new file goes.
    ListBoxItem freeRow (const char* text, int slot)
    {
        ListBoxItem row;
        row.name = text;
        row.kind = ListBoxItem::kindSectionHeader;
        row.slot = slot;
        return row;
    }
}

bool VantaImpulseManager::UserIRFileFilter::hasImpulseExtension (const juce::File& file)
{
    const auto extension = file.getFileExtension();
    return extension == ".wav" || extension == ".aif" || extension == ".aiff" || extension == ".kur";
}

bool VantaImpulseManager::UserIRFileFilter::isFileSuitable (const juce::File& file) const
{
    if (! hasImpulseExtension (file))
        return false;

    // The search runs over the full path, so a match in a folder's name lets through the files
    // below it. An empty search lets through any listable file with a fitting extension.
    const auto search = screen.mSearchField.getText();
    return (search.isEmpty() || file.getFullPathName().containsIgnoreCase (search)) && RegularFile::isListable (file);
}

//==============================================================================
ListItemArray VantaImpulseManager::cabinetRows (const CabinetSlotRecord* records, int count, int& emptySlots)
{
    // The first free slot ends the list, and it and the slots after it count as empty. With ten
    // slots and the first free one at 3, the result is three cabinets, one prompt row and
    // emptySlots 7. If a list end comes first, there is no prompt row and emptySlots stays 0.
    ListItemArray rows;
    emptySlots = 0;

    for (int slot = 0; slot < count && records[slot].bytes[0] < firstListEnd; ++slot)
    {
        const auto& record = records[slot];

        if (record.bytes[0] == freeCabinet)
        {
            rows.add (freeRow ("Drop your local cabinets here.", slot));
            emptySlots = count - slot;
            break;
        }

        ListBoxItem row;
        row.name = record.getName();
        row.kind = 0;
        row.slot = slot;
        row.category = record.bytes[CabinetSlotRecord::kindOffset] == 0 ? "Guitar" : "Bass";
        const int size = record.bytes[CabinetSlotRecord::sizeCodeOffset];
        // A size code outside the table shows dashes instead of reading past its end.
        row.sizeName = size < (int) cabinetSizeNames.size() ? juce::String (cabinetSizeNames[(size_t) size]) : juce::String (" -- ");
        rows.add (row);
    }

    return rows;
}

// Same layout as cabinetRows, but without a value that ends the list early: a status other than
// the two free ones counts as a stored file.
ListItemArray VantaImpulseManager::userRows (const UserImpulseSlotRecord* records, int count, int& emptySlots)
{
    ListItemArray rows;
    emptySlots = 0;

    for (int slot = 0; slot < count; ++slot)
    {
        const auto status = records[slot].bytes[0];

        if (status == 0 || status == erasedUserSlot)
        {
            rows.add (freeRow ("Drop your local user files here.", slot));
            emptySlots = count - slot;
            break;
        }

        ListBoxItem row;
        row.name = records[slot].getName();
        row.kind = ListBoxItem::kindNameOnly;
        row.slot = slot;
        rows.add (row);
    }

    return rows;
}

void VantaImpulseManager::buildDeviceList()
{
    mDeviceList.deselectAllRows();
    mDeviceList.mRows.clear();
    // Stamped before the records are read. A table reported during the build then has a later
    // time, and the tick builds the list again.
    mTableTimes[(size_t) mMode] = LinkClock::nowMs();
    mEmptySlots = 0;

    if (mController != nullptr)
    {
        if (mMode == 0)
        {
            mDeviceList.setNumSlots (numCabinetSlots);
            mDeviceList.mRows = cabinetRows (mController->getVantaCabinetSlots().data(), numCabinetSlots, mEmptySlots);
        }
        else
        {
            // Modes start at 1 for the user banks, whose indices start at 0.
            mDeviceList.setNumSlots (numUserSlots);
            mDeviceList.mRows = userRows (mController->getUserImpulseBank (mMode - 1).data(), numUserSlots, mEmptySlots);
        }
    }

    mDeviceList.mUsedSlots = 0;

    for (auto& row : mDeviceList.mRows)
        if (row.kind != ListBoxItem::kindSectionHeader)
            ++mDeviceList.mUsedSlots;

    // With free slots counted, the last row is the prompt row, so its slot is the first free one.
    if (mSendPending && mEmptySlots > 0)
        queuePendingFile (mDeviceList.mRows.getLast().slot);

    mEmptySlotLabel.setText ("Empty slots : " + juce::String (mEmptySlots), juce::dontSendNotification);
    mDeviceList.mTargetRows.clear();
    mDeviceList.updateContent();
    mDeviceList.repaint();
}

int VantaImpulseManager::compareRowNames (const ListBoxItem& a, const ListBoxItem& b)
{
    return a.name.compareIgnoreCase (b.name);
}

void VantaImpulseManager::sortRows (ListItemArray& rows, int first, int last)
{
    // last is inclusive, hence the + 1 below. An empty list arrives as 0 and -1 and returns here.
    // The sort is stable, so names that differ only in case keep their order.
    if (first < 0 || last >= rows.size() || first >= last)
        return;

    std::stable_sort (rows.begin() + first, rows.begin() + last + 1,
                      [] (const ListBoxItem& a, const ListBoxItem& b) { return compareRowNames (a, b) < 0; });
}

void VantaImpulseManager::buildLocalList()
{
    if (mMode != 0)
        return;

    mLocalList.mRows.clear();
    const auto entries = mFilterThread != nullptr ? mFilterThread->getFilteredList() : juce::Array<CabinetInfo>();
    const auto folder = gCabinetFolder;
    mLocalList.mRows.ensureStorageAllocated (entries.size());

    for (auto& entry : entries)
    {
        ListBoxItem row;
        row.name = entry.name;
        row.kind = 0;
        row.category = entry.type == 1 ? "Bass" : "Guitar";
        row.sizeName = entry.sizeName;
        row.text4 = entry.text;
        row.text5 = entry.text2;

        // The position can come from a filter pass older than the present pictures. The name has
        // to match as well, or the row could show another cabinet's picture.
        if (juce::isPositiveAndBelow (entry.position, (int) mListPictures.size())
            && mListPictures[(size_t) entry.position].name == entry.name)
            row.picture = mListPictures[(size_t) entry.position].picture;

        row.presentOnDevice = entry.source == CabinetInfo::sourceUnit ? 1 : 0;
        row.file = ComputerCabinets::getCabinetFile (folder, entry.name);
        mLocalList.mRows.add (row);
    }

    sortRows (mLocalList.mRows, 0, mLocalList.mRows.size() - 1);

    // Looked up after the sort, as the index must be the final one, and selected after
    // updateContent, when the list box knows the new rows.
    int pendingRow = -1;

    if (mSendPending && mController != nullptr)
        for (int i = 0; i < mLocalList.mRows.size(); ++i)
            if (mLocalList.mRows.getReference (i).file == mController->mFileToStore)
                pendingRow = i;

    mLocalLabel.setText ("Local Veldmark cabinets : " + juce::String (mLocalList.mRows.size()) + "/"
                             + juce::String (ComputerCabinets::getCount()),
                         juce::dontSendNotification);
    mLocalLabel.setTooltip ("Path : " + folder.getFullPathName());
    listSelectionChanged();
    mLocalList.mTargetRows.clear();
    mLocalList.updateContent();

    if (pendingRow >= 0)
        mLocalList.selectRow (pendingRow);

    mLocalList.repaint();
}

void VantaImpulseManager::selectedRowChanged (int)
{
    listSelectionChanged();
}

void VantaImpulseManager::listSelectionChanged()
{
    mSelectedLabel.setText ("Selected files: " + juce::String (mLocalList.getNumSelectedRows()), juce::dontSendNotification);
}

// Rebuilds the rows that a drop in a user file mode will send. A chosen folder stands for the
// impulse files found in it, sorted; reaching the root folder ends the loop, so it is not taken as
// a whole.
void VantaImpulseManager::selectionChanged()
{
    mSelectedUserFiles.clear();
    const auto root = mController != nullptr ? mController->mUserImpulseFolder : juce::File();
    const auto unitNames = deviceNames();

    auto addRow = [&] (const juce::File& f)
    {
        ListBoxItem row;
        row.name = f.getFileName();
        row.kind = ListBoxItem::kindNameOnly;
        row.file = f;
        // Sanitised as in the drop handler, so the presence mark compares the same form of the
        // name.
        row.deviceName = sanitiseDeviceName (f.getFileNameWithoutExtension());
        row.presentOnDevice = unitNames.contains (row.deviceName) ? 1 : 0;
        mSelectedUserFiles.add (row);
    };

    for (int i = 0; i < mBrowser->getNumSelectedFiles(); ++i)
    {
        const auto item = mBrowser->getSelectedFile (i);

        if (item == root)
            break;

        if (item.existsAsFile() && UserIRFileFilter::hasImpulseExtension (item))
            addRow (item);
        else if (item.isDirectory())
        {
            auto files = FolderListing::findChildFiles (item, juce::File::findFiles, "*.kur;*.wav;*.aif;*.aiff");
            files.sort();

            for (auto& f : files)
                addRow (f);
        }
    }

    // The drag description holds positions in mSelectedUserFiles: three files give "0 1 2". It has
    // to be renewed with each change of the selection.
    juce::StringArray indices;

    for (int i = 0; i < mSelectedUserFiles.size(); ++i)
        indices.add (juce::String (i));

    if (auto* tree = dynamic_cast<juce::FileTreeComponent*> (mBrowser->getDisplayComponent()))
        tree->setDragAndDropDescription (indices.joinIntoString (" "));

    mSelectedLabel.setText ("Selected files: " + juce::String (mSelectedUserFiles.size()), juce::dontSendNotification);
}

void VantaImpulseManager::browserRootChanged (const juce::File& newRoot)
{
    if (mController != nullptr)
        mController->mUserImpulseFolder = newRoot;
}

void VantaImpulseManager::refreshUserFileTree()
{
    auto* tree = dynamic_cast<juce::FileTreeComponent*> (mBrowser->getDisplayComponent());

    // While a restore is pending, the tree may be only partly filled, and saving it now would
    // overwrite the state still to be put back.
    if (tree != nullptr && ! mTreeRestorePending)
        if (auto state = tree->getOpennessState (true))
            mTreeState = std::move (state);

    mBrowser->refresh();
    mTreeRestorePending = true;

    if (tree != nullptr && mTreeState != nullptr)
        tree->restoreOpennessState (*mTreeState, true);
}

void VantaImpulseManager::mouseUp (const juce::MouseEvent& e)
{
    // Files picked while the bank's tree is still being put back stay picked: what the user
    // chose now is what the tree is put back to.
    auto* tree = dynamic_cast<juce::FileTreeComponent*> (mBrowser->getDisplayComponent());

    if (tree != nullptr && mTreeRestorePending && tree->isParentOf (e.originalComponent))
        if (auto state = tree->getOpennessState (true))
            mTreeState = std::move (state);
}

// Called on each tick, because the tree reads its folders in the background and one attempt may
// come too early. It tries again until the tree matches the saved state, and gives up when there
// is no tree or no state.
void VantaImpulseManager::restoreTreeIfDue()
{
    if (! mTreeRestorePending)
        return;

    auto* tree = dynamic_cast<juce::FileTreeComponent*> (mBrowser->getDisplayComponent());

    if (tree == nullptr || mTreeState == nullptr)
    {
        mTreeRestorePending = false;
        return;
    }

    const auto current = tree->getOpennessState (true);

    if (current != nullptr && current->isEquivalentTo (mTreeState.get(), false))
        mTreeRestorePending = false;
    else
        tree->restoreOpennessState (*mTreeState, true);
}

// In the user file modes the refresh makes the browser apply its filter with the new text.
// Cabinets go through the filter thread, and the list follows when that pass has finished.
void VantaImpulseManager::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor != &mSearchField)
        return;

    layOutSearch();

    if (mMode != 0)
        refreshUserFileTree();
    else if (mFilterThread != nullptr)
    {
        mFilterThread->setSearchText (mSearchField.getText());
        mFilterThread->startFiltering (1);
    }
}

void VantaImpulseManager::filterThreadFinished (FilterThread* thread)
{
    // Never waits for the message thread: the work is posted to it.
    if (thread == mFilterThread)
        mLocalPassDone = true;
    else if (thread == mCatalogueThread)
        mCataloguePassDone = true;

    triggerAsyncUpdate();
}

void VantaImpulseManager::handleAsyncUpdate()
{
    // Each flag is taken before its work, so a pass ending meanwhile sets it again and is not
    // lost. Async updates can merge into one call, which is why both flags are looked at. The
    // catalogue goes first, so the pictures are renewed before the local list uses them.
    if (mCataloguePassDone.exchange (false))
        filterFinished (mCatalogueThread);

    if (mLocalPassDone.exchange (false))
        filterFinished (mFilterThread);
}

void VantaImpulseManager::filterFinished (FilterThread* thread)
{
    if (thread == nullptr)
        return;

    if (thread == mFilterThread)
    {
        buildLocalList();

        // Auto-loading waits for the catalogue; its own completion posts here again.
        if (mController != nullptr && mController->mLaunchedForUnit != 0 && ! mDefaultsQueued
            && mCatalogueThread->getState() == FilterThread::finished && ! mLocalList.mRows.isEmpty())
        {
            // Set before the call and whatever the queue turns out to hold, so later filter passes
            // do not load the defaults again.
            mDefaultsQueued = true;
            queueDefaultCabinets();
        }
    }
    else if (thread == mCatalogueThread && mCatalogueThread->getState() == FilterThread::finished)
    {
        takeCatalogueList();
    }
}

void VantaImpulseManager::takeCatalogueList()
{
    if (mFilterThread == nullptr)
        return;

    auto merged = mCatalogueThread->getMergedList();
    auto favourites = mCatalogueThread->getMergedFavourites();
    mListPictures.clear();
    mListPictures.reserve ((size_t) merged.size());

    // The pictures are moved out in list order, so an entry's position finds its picture again in
    // buildLocalList. The entries go to the filter thread without image data, which keeps copies
    // of the lists small. An entry without an image gets a null pointer.
    for (auto& entry : merged)
    {
        mListPictures.push_back ({ entry.name, entry.picture.isEmpty() ? nullptr
                                                                        : std::make_shared<const juce::MemoryBlock> (std::move (entry.picture)) });
        entry.picture.reset();
    }

    for (auto& entry : favourites)
        entry.picture.reset();

    mFilterThread->setMergedInput (merged, favourites);
    mFilterThread->startFiltering (1);
}
