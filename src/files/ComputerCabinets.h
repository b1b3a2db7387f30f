#pragma once

#include "device/CabinetRecord.h"

#include <juce_core/juce_core.h>

/** The cabinets of the maker's catalogue stored on this computer. A cabinet named N is
    the package N + ".vkcab" in the cabinet folder with its impulse file N + ".rmp" beside
    it (where unpacking writes it and the package check sums it) and its pictures N + "F",
    "T", "B", "C". A package without its ".rmp" is only catalogue information. */
namespace ComputerCabinets
{
    /** The cabinet file of a cabinet: gCabinetFolder / (name + ".rmp"); no file for a
        name that cannot be a file name. */
    juce::File getCabinetFile (const juce::String& name);

    /** The same rule in another folder (tests, tools). */
    juce::File getCabinetFile (const juce::File& folder, const juce::String& name);

    /** Reads every package with its ".rmp" in the folder, sorted by name ignoring case.
        Each record has the package's fields, pictures C and T (F and B stay on disk), its
        cabinet file and the header that file opens with (or, in the form with a leading
        block, the block's first 216 bytes) when that header is valid. Stops early, with what
        it has, when the calling thread is asked to exit. */
    juce::Array<CabinetRecord> scanFolder (const juce::File& folder);

    /** The program-wide list that transfers, browsers and the positioner read. */
    void setList (juce::Array<CabinetRecord> records);
    juce::Array<CabinetRecord> getList();
    int getCount();
    /** A copy of the record at index; an empty record outside the list. */
    CabinetRecord getItem (int index);
    /** The first record of that exact name; false when there is none. */
    bool findByName (const juce::String& name, CabinetRecord& result);
    /** The first record whose cabinet file is that file; false when there is none. */
    bool findByFile (const juce::File& file, CabinetRecord& result);
}
