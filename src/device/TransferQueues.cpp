/*
 * Turns a user's choice of slots, files and names into an ordered queue of steps, and works out
 * names and backup files for them. The builders send nothing and keep no state; the queue they
 * return is the whole result. Steps are meant to run in queue order, because many slot numbers are
 * already corrected for the shifts that earlier steps cause. namesAfterDoneSteps() replays the
 * finished steps on a list of names, so its rules for shifting must stay in line with the
 * builders.
 */
#include "device/TransferQueues.h"

namespace TransferQueues
{
    namespace
    {
        // Fields not set here keep their defaults, so a builder adds only the source, files or
        // name that its kind needs.
        TransferOperation makeOperation (int kind, int slot, int status)
        {
            TransferOperation op;
            op.kind = kind;
            op.slot = slot;
            op.status = status;
            return op;
        }

        bool isDeviceNameCharacter (juce::juce_wchar c)
        {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        }

        bool containsName (const juce::StringArray& names, const juce::String& name)
        {
            for (auto& n : names)
                if (sameDeviceName (n, name))
                    return true;

            return false;
        }
    }

    juce::String sanitiseDeviceName (const juce::String& name)
    {
        juce::String result;
        int taken = 0;

        for (auto c : name)
        {
            // The count is tested before it is raised, so the 59th character finds 58 and ends the
            // loop.
            if (taken++ >= maxDeviceNameLength)
                break;

            // A refused character is replaced, not dropped, so the others keep their positions:
            // "My_Cab.1" becomes "My Cab 1". The result is plain ASCII, so 58 characters also fit
            // the 58 name bytes of a slot record.
            result += isDeviceNameCharacter (c) ? c : juce::juce_wchar (' ');
        }

        return result;
    }

    juce::String deviceNameForFile (const juce::File& file)
    {
        return sanitiseDeviceName (file.getFileNameWithoutExtension());
    }

    bool sameDeviceName (const juce::String& a, const juce::String& b)
    {
        // Sanitising can leave blanks at the end: "Cab_" becomes "Cab " and still matches "Cab".
        // Case and leading blanks do count.
        return a.trimEnd() == b.trimEnd();
    }

    TransferQueue eraseSlots (const juce::Array<int>& slots)
    {
        TransferQueue queue;

        // Slots 2, 5 and 7 are queued as 2, 4 and 5. The slots must be ascending, as i stands for
        // the number of lower slots already erased.
        for (int i = 0; i < slots.size(); ++i)
            queue.add (makeOperation (TransferOperation::kindErase, slots[i] - i, TransferOperation::statusQueued));

        return queue;
    }

    TransferQueue cleanCorruptedSlots (const juce::StringArray& unitNames)
    {
        TransferQueue queue;

        for (int i = unitNames.size(); --i >= 0;)
            if (unitNames[i].trimEnd() == "Corrupted")
                queue.add (makeOperation (TransferOperation::kindErase, i, TransferOperation::statusQueued));

        return queue;
    }

    TransferQueue reorderSlots (int target, const juce::Array<int>& slots)
    {
        TransferQueue queue;

        if (slots.isEmpty())
            return queue;

        // The first dragged slot alone decides the direction for the whole group.
        const bool movingDown = target - slots[0] > 0;

        for (int i = 0; i < slots.size(); ++i)
        {
            // Moving down, every earlier move has pulled the later slots up by one.
            auto op = makeOperation (TransferOperation::kindMove, movingDown ? target - 1 : target + i,
                                     TransferOperation::statusQueued);
            // Slots 1 and 2 dropped on row 5 become two moves from 1 to 4: the first brings old
            // slot 2 to 1, and the second puts it behind its neighbour. Upwards, slots 4 and 5
            // dropped on row 1 move to 1 and 2, and the sources need no correction.
            op.sourceSlot = movingDown ? slots[i] - i : slots[i];
            queue.add (op);
        }

        return queue;
    }

    TransferQueue insertFiles (int target, const juce::Array<juce::File>& files, const juce::StringArray& deviceNames)
    {
        TransferQueue queue;

        for (int k = 0; k < files.size(); ++k)
        {
            auto op = makeOperation (TransferOperation::kindWrite, target + k, TransferOperation::statusQueued);
            op.file = files[k];
            // A list shorter than files gives an empty string here, which stands for the file's
            // own name.
            op.deviceName = deviceNames[k];
            queue.add (op);
        }

        return queue;
    }

    TransferQueue replaceFiles (int target, int usedSlots, const juce::Array<juce::File>& files,
                                const juce::StringArray& deviceNames)
    {
        TransferQueue queue;

        // With target 3, 5 used slots and 4 files, rows 3 and 4 are occupied, so slot 3 is erased
        // twice: the second erase hits old slot 4, which has moved up. The writes then go to 3, 4,
        // 5 and 6.
        for (int k = 0; k < files.size(); ++k)
            if (target + k < usedSlots)
                queue.add (makeOperation (TransferOperation::kindErase, target, TransferOperation::statusQueued));

        for (int k = 0; k < files.size(); ++k)
        {
            // The erase is already queued ahead, so the replace goes straight to its write.
            auto op = makeOperation (TransferOperation::kindReplace, target + k, TransferOperation::statusEraseSent);
            op.file = files[k];
            op.deviceName = deviceNames[k];
            queue.add (op);
        }

        return queue;
    }

    bool insertFits (int n, int slotCount, int emptySlots)
    {
        return n <= slotCount && n <= emptySlots;
    }

    bool replaceFits (int n, int slotCount, int target)
    {
        // With 50 slots and target 48, two files fit and three do not.
        return n <= slotCount && n <= slotCount - target;
    }

    juce::StringArray namesKeptByDrop (const juce::StringArray& unitNames, int target, int n, bool inserting)
    {
        juce::StringArray kept;

        for (int i = 0; i < unitNames.size(); ++i)
            if (inserting || i < target || i >= target + n)
                kept.add (unitNames[i]);

        return kept;
    }

    TransferQueue loadFactoryCabinets (int autoLoadMode, const juce::StringArray& factoryNames,
                                       const juce::StringArray& unitNames,
                                       const juce::Array<juce::File>& catalogueFiles,
                                       juce::StringArray& missing)
    {
        TransferQueue queue;

        // Each erase pulls the rest up, so erasing slot 0 once per used slot empties the list.
        if (autoLoadMode == 3)
            for (int i = 0; i < unitNames.size(); ++i)
                queue.add (makeOperation (TransferOperation::kindErase, 0, TransferOperation::statusQueued));

        for (int i = 0; i < factoryNames.size(); ++i)
        {
            const auto wanted = sanitiseDeviceName (factoryNames[i]);

            // This test comes before the search for a file, so a cabinet already on the unit is
            // not reported missing even if its file is gone.
            if (autoLoadMode == 1 && containsName (unitNames, wanted))
                continue;

            juce::File found;

            for (auto& f : catalogueFiles)
                if (sameDeviceName (deviceNameForFile (f), wanted))
                {
                    // The first match in catalogue order wins.
                    found = f;
                    break;
                }

            if (found == juce::File())
            {
                missing.add (factoryNames[i]);
                continue;
            }

            // The slot is the cabinet's place in factoryNames; a skipped or missing one does not
            // change the numbers of those after it.
            auto op = makeOperation (TransferOperation::kindWrite, i, TransferOperation::statusQueued);
            op.sourceSlot = i;
            op.file = found;
            op.deviceName = deviceNameForFile (found);
            queue.add (op);
        }

        return queue;
    }

    juce::StringArray namesAfterDoneSteps (const juce::StringArray& unitNames, const TransferQueue& queue)
    {
        auto names = unitNames;

        // Queue order matters: each step's slot refers to the list as the finished steps before it
        // left it.
        for (auto& op : queue)
        {
            if (op.status != TransferOperation::statusDone)
                continue;

            switch (op.kind)
            {
                case TransferOperation::kindErase:
                    names.remove (op.slot);
                    break;
                case TransferOperation::kindMove:
                    // A source outside the list is skipped, while a target past the end is limited
                    // to the last name.
                    if (juce::isPositiveAndBelow (op.sourceSlot, names.size()))
                        names.move (op.sourceSlot, juce::jmin (op.slot, names.size() - 1));
                    break;
                case TransferOperation::kindWrite:
                case TransferOperation::kindReplace:
                    // A replace only inserts here, because replaceFiles() queues its erases as
                    // separate steps that have already removed the old names. A slot past the end
                    // appends.
                    names.insert (juce::jmin (op.slot, names.size()),
                                  op.deviceName.isNotEmpty() ? op.deviceName : deviceNameForFile (op.file));
                    break;
                default:
                    break;
            }
        }

        return names;
    }

    //==============================================================================
    TransferQueue resetPresets (const juce::Array<int>& slots)
    {
        TransferQueue queue;

        // Slots go in unchanged, without the correction in eraseSlots(): the queue counts on a
        // reset leaving the other presets in place.
        for (auto s : slots)
            queue.add (makeOperation (TransferOperation::kindErase, s, TransferOperation::statusQueued));

        return queue;
    }

    TransferQueue movePresets (int target, const juce::Array<int>& slots)
    {
        TransferQueue queue;
        const int n = slots.size();

        if (n == 0)
            return queue;

        auto add = [&] (int slot, int source)
        {
            auto op = makeOperation (TransferOperation::kindMove, slot, TransferOperation::statusQueued);
            op.sourceSlot = source;
            queue.add (op);
        };

        if (target - slots[0] > 0)
        {
            // Presets 1 and 2 dropped on row 5 become 2 to 4, then 1 to 3. Starting from the last
            // leaves the earlier sources where they were, so no source number is corrected.
            for (int j = 0; j < n; ++j)
                add (target - 1 - j, slots[n - 1 - j]);
        }
        else
        {
            for (int i = 0; i < n; ++i)
                add (target + i, slots[i]);
        }

        return queue;
    }

    TransferQueue copyPresets (int target, const juce::Array<int>& slots)
    {
        TransferQueue queue;
        const int n = slots.size();

        // Target 98 with two presets ends exactly at 100 and passes; target 99 gives an empty
        // queue.
        if (n == 0 || target < 0 || target + n > presetSlotCount)
            return queue;

        auto add = [&] (int i)
        {
            auto op = makeOperation (TransferOperation::kindCopy, target + i, TransferOperation::statusQueued);
            op.sourceSlot = slots[i];
            queue.add (op);
        };

        if (target - slots[0] < 1)
        {
            for (int i = 0; i < n; ++i)
                add (i);
        }
        else
        {
            // Copying presets 3 and 4 to target 4 must run 4 to 5, then 3 to 4. The other order
            // would overwrite preset 4 before it was read.
            for (int i = n; --i >= 0;)
                add (i);
        }

        return queue;
    }

    TransferQueue writePresetFiles (int target, const juce::Array<juce::File>& files)
    {
        TransferQueue queue;

        for (int k = 0; k < files.size(); ++k)
        {
            // Unlike in replaceFiles(), the step starts as queued and no erase goes ahead of it.
            auto op = makeOperation (TransferOperation::kindReplace, target + k, TransferOperation::statusQueued);
            op.file = files[k];
            queue.add (op);
        }

        return queue;
    }

    TransferQueue backupPresets (const juce::Array<int>& slots, const juce::File& folder)
    {
        TransferQueue queue;

        for (auto s : slots)
        {
            // The preset to read is in sourceSlot and the folder in secondFile; slot stays 0.
            auto op = makeOperation (TransferOperation::kindWrite, 0, TransferOperation::statusQueued);
            op.sourceSlot = s;
            op.secondFile = folder;
            queue.add (op);
        }

        return queue;
    }

    juce::File presetBackupFile (const juce::File& folder, const juce::String& presetName)
    {
        juce::String safe;

        for (auto c : presetName)
            safe += (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') ? juce::juce_wchar (' ') : c;

        // Trimming follows the replacement, so a name made only of separators ends up empty and is
        // refused below.
        safe = safe.trim();

        if (safe.isEmpty() || safe == "." || safe == "..")
            return {};

        const auto file = folder.getChildFile (safe + ".cvn");

        // getChildFile can take a name for a path of its own, such as one starting with a tilde
        // outside Windows, so the result's parent is compared with the folder.
        if (file.getParentDirectory() != folder)
            return {};

        return file;
    }

    juce::File firstFreeSibling (const juce::File& file)
    {
        const auto folder = file.getParentDirectory();
        const auto base = file.getFileNameWithoutExtension();
        const auto extension = file.getFileExtension();

        // Lead.cvn gives "Lead (2).cvn", then "Lead (3).cvn". Nothing is created, so the name is
        // free only at the moment of the check.
        for (int k = 2;; ++k)
        {
            auto candidate = folder.getChildFile (base + " (" + juce::String (k) + ")" + extension);

            if (! candidate.exists())
                return candidate;
        }
    }
}
