// What the memory manager tells when its queue stops before the end: what the unit did of
// each entry (erased, moved, written, not done), named as the screen showed the rows.

#include "screens/vanta/VantaImpulseManager.h"

#include <vector>

namespace
{
    /** A row of the unit's list as it stood when the queue was built. */
    struct ShownRow
    {
        int number = 0;
        juce::String name;
    };

    // The number comes first and an unnamed row is shown by its number alone: number 3 with the
    // name "Loft" gives "3 Loft", without a name "3".
    juce::String titleOf (const ShownRow& row)
    {
        return row.name.isEmpty() ? juce::String (row.number) : juce::String (row.number) + " " + row.name;
    }
}

juce::String VantaImpulseManager::memoryName() const
{
    // Mode 0 has its own name and the banks count from 0 after it, so mode 3 reads "Bank 2".
    return mMode == 0 ? juce::String ("Cabinets") : "Bank " + juce::String (mMode - 1);
}

// Replays the queue on a copy of the list, so it has to run while mDeviceList still shows the unit
// as it was before the first entry. It leaves one title and one failure text for each entry at the
// entry's own index, which describeQueue reads side by side.
void VantaImpulseManager::nameQueueEntries()
{
    // The unit's slots as the list shows them, then each entry as the unit will apply it:
    // an erase closes the gap, a write opens one, a move takes its row along.
    std::vector<ShownRow> slots ((size_t) mDeviceList.mNumSlots);

    for (const auto& row : mDeviceList.mRows)
        if (row.kind != ListBoxItem::kindSectionHeader && juce::isPositiveAndBelow (row.slot, (int) slots.size())
            && row.slot < mDeviceList.mUsedSlots)
            slots[(size_t) row.slot] = { row.slot + 1, row.name };

    // Brings an index into the vector's range: with 4 slots, slot 9 becomes 3.
    auto clampSlot = [&slots] (int slot) { return juce::jlimit (0, (int) slots.size() - 1, slot); };
    mEntryTitles.clear();

    for (const auto& op : mQueue)
    {
        const auto at = (size_t) clampSlot (op.slot);

        switch (op.kind)
        {
            case TransferOperation::kindErase:
                mEntryTitles.add (titleOf (slots[at]));
                // Two erases at slot 2 of rows "3 A" and "4 B" are titled "3 A" and "4 B", because
                // B has closed up into the gap by the second one.
                slots.erase (slots.begin() + (std::ptrdiff_t) at);
                // An empty row at the end keeps the size constant, so the clamped indexes of later
                // entries stay valid.
                slots.push_back ({});
                break;

            case TransferOperation::kindMove:
            {
                const auto from = (size_t) clampSlot (op.sourceSlot);
                // Copied before the erase, which would otherwise take the row away. The target
                // counts after the removal: A B C with a move from 0 to 2 becomes B C, then B C A.
                const auto moved = slots[from];
                mEntryTitles.add (titleOf (moved) + " to " + juce::String (op.slot + 1));
                slots.erase (slots.begin() + (std::ptrdiff_t) from);
                slots.insert (slots.begin() + (std::ptrdiff_t) at, moved);
                break;
            }

            default:
            {
                const ShownRow written { op.slot + 1, op.deviceName.isNotEmpty() ? op.deviceName
                                                                                  : op.file.getFileNameWithoutExtension() };
                mEntryTitles.add (titleOf (written));
                slots.insert (slots.begin() + (std::ptrdiff_t) at, written);
                // The last row drops off, so the size is again what it was before the insert.
                slots.pop_back();
                break;
            }
        }
    }

    mEntryFailures.clear();

    for (int i = 0; i < mQueue.size(); ++i)
        mEntryFailures.add ({});
}

juce::String VantaImpulseManager::describeQueue (const juce::String& reason) const
{
    juce::StringArray erased, moved, written, eraseUnconfirmed, notErased, notMoved, notWritten;

    for (int i = 0; i < mQueue.size(); ++i)
    {
        const auto& op = mQueue.getReference (i);
        const auto title = mEntryTitles[i];
        // A recorded failure text outweighs the done status, so both are asked.
        const bool done = op.status == TransferOperation::statusDone && mEntryFailures[i].isEmpty();

        if (op.kind == TransferOperation::kindErase)
        {
            if (done)
                erased.add (title);
            else if (op.status == TransferOperation::statusEraseSent)
                eraseUnconfirmed.add (title);
            else
                notErased.add (title);
        }
        else if (op.kind == TransferOperation::kindMove)
        {
            (done ? moved : notMoved).add (title);
        }
        else if (done)
        {
            written.add (title);
        }
        else
        {
            notWritten.add (mEntryFailures[i].isNotEmpty() ? title + " (" + mEntryFailures[i] + ")" : title);
        }
    }

    juce::String text = reason + "\n\n" + memoryName() + " of your Corvane device:";
    auto line = [&text] (const char* what, const juce::StringArray& titles, bool evenWhenEmpty)
    {
        if (evenWhenEmpty || ! titles.isEmpty())
            text << "\n" << what << ": " << (titles.isEmpty() ? juce::String ("none") : titles.joinIntoString (", "));
    };

    // The done line appears as "none" when entries of its kind exist but none succeeded: two
    // failed erases give "Erased: none" and then "Not erased" with both titles.
    line ("Erased", erased, ! (notErased.isEmpty() && eraseUnconfirmed.isEmpty() && erased.isEmpty()));
    line ("Erase asked, not confirmed", eraseUnconfirmed, false);
    line ("Not erased", notErased, false);
    line ("Moved", moved, ! notMoved.isEmpty());
    line ("Not moved", notMoved, false);
    line ("Written", written, ! notWritten.isEmpty());
    line ("Not written", notWritten, false);
    return text;
}
