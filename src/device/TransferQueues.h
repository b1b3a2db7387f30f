#pragma once

#include "device/TransferOperation.h"

/** Builders of the KR-404 managers' queues and the rules they share, on slots, files and
    names only, so that the screens stay thin and the rules can be checked without a display. */
namespace TransferQueues
{
    /** Longest name the unit keeps for a cabinet or user file. */
    inline constexpr int maxDeviceNameLength = 58;
    inline constexpr int cabinetSlotCount = 50;
    inline constexpr int presetSlotCount = 100;

    /** At most 58 characters; A-Z, a-z, 0-9 and '-' kept, every other character a blank; never trimmed. */
    juce::String sanitiseDeviceName (const juce::String& name);

    /** The unit name a computer file gets: the rule applied to its name without extension. */
    juce::String deviceNameForFile (const juce::File& file);

    //==============================================================================
    // Memory manager

    /** Erases of the given ascending slots; each erase closes the gap, so slot i is asked as slot - i. */
    TransferQueue eraseSlots (const juce::Array<int>& slots);

    /** Erases of every slot named "Corrupted", from the last down so no slot moves before it is erased. */
    TransferQueue cleanCorruptedSlots (const juce::StringArray& unitNames);

    /** Moves of the ascending dragged slots to drop row target; the unit shifts the slots between. */
    TransferQueue reorderSlots (int target, const juce::Array<int>& slots);

    /** Writes of the files into free slots from target on (kind 2, status 1). */
    TransferQueue insertFiles (int target, const juce::Array<juce::File>& files, const juce::StringArray& deviceNames);

    /** Replaces from target on: first an erase of the drop row for each occupied row replaced
        (usedSlots is the number of occupied slots), then kind-3 writes that start at status 2. */
    TransferQueue replaceFiles (int target, int usedSlots, const juce::Array<juce::File>& files,
                                const juce::StringArray& deviceNames);

    /** True when n files can be inserted into a list with that many free slots. */
    bool insertFits (int n, int slotCount, int emptySlots);

    /** True when n files can replace the slots from target on. */
    bool replaceFits (int n, int slotCount, int target);

    /** The unit names that a dropped name must not clash with: every used slot's name but,
        unless inserting, the n replaced from target on. */
    juce::StringArray namesKeptByDrop (const juce::StringArray& unitNames, int target, int n, bool inserting);

    /** The factory cabinets queued by the auto-load modes. factoryNames lists the model's
        factory cabinets; each is found among the catalogue files by its sanitised name. Mode 3
        first erases every used slot; mode 1 skips a cabinet already on the unit. Names of
        factory cabinets with no file on disk go to missing. */
    TransferQueue loadFactoryCabinets (int autoLoadMode, const juce::StringArray& factoryNames,
                                       const juce::StringArray& unitNames,
                                       const juce::Array<juce::File>& catalogueFiles,
                                       juce::StringArray& missing);

    /** The names the unit holds once the queue's finished steps have run on unitNames, the
        list as it was when the queue began: erases close their gap, moves shift the slots
        between, writes push the rest down. */
    juce::StringArray namesAfterDoneSteps (const juce::StringArray& unitNames, const TransferQueue& queue);

    /** True when two unit names are the same once trailing blanks are ignored. */
    bool sameDeviceName (const juce::String& a, const juce::String& b);

    //==============================================================================
    // Preset manager

    /** Resets (kind 0) of the given slots. */
    TransferQueue resetPresets (const juce::Array<int>& slots);

    /** Moves of the ascending dragged presets to insert row target: moving down from the last
        dragged preset backwards, moving up from the first. */
    TransferQueue movePresets (int target, const juce::Array<int>& slots);

    /** Copies of the ascending dragged presets over target and the slots after it, in the order
        that overwrites no source before it is copied; empty when the last target passes the last slot. */
    TransferQueue copyPresets (int target, const juce::Array<int>& slots);

    /** Writes of preset files into target and the slots after it. */
    TransferQueue writePresetFiles (int target, const juce::Array<juce::File>& files);

    /** Backups of the given presets into folder. */
    TransferQueue backupPresets (const juce::Array<int>& slots, const juce::File& folder);

    /** The ".cvn" file a unit preset is saved to: separators and control characters become
        blanks, the name is trimmed; none (a default File) when nothing usable is left or the
        file would not lie directly inside folder. */
    juce::File presetBackupFile (const juce::File& folder, const juce::String& presetName);

    /** The first "name (k).ext" beside file that does not exist, k from 2. */
    juce::File firstFreeSibling (const juce::File& file);
}
