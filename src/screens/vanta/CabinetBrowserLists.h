#pragma once

#include "device/CabinetInfo.h"

#include <juce_core/juce_core.h>

#include <functional>

class FilterThread;

/** A copy of the browser's lists as one finished filter pass left them: the editors
    read this copy and never the lists a running pass is rebuilding. */
struct CabinetBrowserLists
{
    juce::Array<CabinetInfo> merged;       // every entry
    juce::Array<CabinetInfo> displayed;    // after the instrument, location and search filters
    juce::Array<CabinetInfo> favourites;   // the favourites that pass the same filters
    juce::StringArray categories;
    juce::StringArray userImpulsePaths;    // the computer's user impulse files, full paths
    bool passDone = false;                 // the builder's last pass ran to its end

    /** The entry with that selector id: displayed, then favourites; null outside both. */
    const CabinetInfo* findById (int id) const;
};

/** Where the editors take the lists from: by default copies of the process-wide list
    builder's last published pass; tests put fixtures here. */
namespace CabinetBrowserSource
{
    /** The latest finished pass. */
    CabinetBrowserLists get();

    /** Copies of what the builder published last (it publishes only whole passes). */
    CabinetBrowserLists fromFilterThread (const FilterThread& thread);

    /** Replaces the source (null restores the list builder's). */
    void setProvider (std::function<CabinetBrowserLists()> provider);
}
