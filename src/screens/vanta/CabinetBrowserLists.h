#pragma once

#include "device/CabinetInfo.h"

#include <juce_core/juce_core.h>

#include <functional>

/** A copy of the browser's lists as one finished filter pass left them: the editors
    read this copy and never the lists a running pass is rebuilding. */
struct CabinetBrowserLists
{
    juce::Array<CabinetInfo> merged;       // every entry
    juce::Array<CabinetInfo> displayed;    // after the instrument, location and search filters
    juce::Array<CabinetInfo> favourites;   // the favourites that pass the same filters
    juce::StringArray categories;
    juce::StringArray unitCabinetNames;    // in slot order
    std::array<juce::StringArray, 4> userBankNames;
    juce::StringArray userImpulsePaths;
    bool passDone = false;                 // a pass has finished since the last rebuild request

    /** The entry with that selector id: displayed, then favourites; null outside both. */
    const CabinetInfo* findById (int id) const;
};

/** Where the editors take the lists from. The filter thread hands over a copy at the
    end of each pass; until it keeps lists of its own the copy is empty, and tests
    put fixtures here. */
namespace CabinetBrowserSource
{
    /** The latest finished pass. */
    CabinetBrowserLists get();

    /** Replaces the source (null restores the filter thread's). */
    void setProvider (std::function<CabinetBrowserLists()> provider);
}
