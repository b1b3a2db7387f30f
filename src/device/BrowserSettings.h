#pragma once

#include "device/CabinetInfo.h"

#include <juce_core/juce_core.h>

/** What the user store keeps of the process-wide cabinet browser list builder: its
    favourites, its search text and its six filter switches. One place between the store
    and the list builder, so that neither needs the other's inner workings. */
namespace BrowserSettings
{
    /** The favourites to save: the list builder's favourites, toggles included. */
    juce::Array<CabinetInfo> getFavourites();

    /** Replaces the favourites the next list build marks (its favourites source). */
    void setFavourites (const juce::Array<CabinetInfo>& favourites);

    juce::String getSearchText();
    void setSearchText (const juce::String& text);

    /** The filter switches, "Filter_Guitar" ... "Filter_Online" order: types 0..2, sources 0..2. */
    bool getFilter (int index);
    void setFilter (int index, bool on);
}
