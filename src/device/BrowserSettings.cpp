#include "device/BrowserSettings.h"

#include "files/FilterThread.h"

namespace BrowserSettings
{
    namespace
    {
        // Held here until the list builder keeps its own favourites and search text.
        juce::CriticalSection lock;
        juce::Array<CabinetInfo> favourites;
        juce::String searchText;

        constexpr int numTypeFilters = 3;
    }

    juce::Array<CabinetInfo> getFavourites()
    {
        const juce::ScopedLock sl (lock);
        return favourites;
    }

    void setFavourites (const juce::Array<CabinetInfo>& newFavourites)
    {
        const juce::ScopedLock sl (lock);
        favourites = newFavourites;
    }

    juce::String getSearchText()
    {
        const juce::ScopedLock sl (lock);
        return searchText;
    }

    void setSearchText (const juce::String& text)
    {
        const juce::ScopedLock sl (lock);
        searchText = text;
    }

    bool getFilter (int index)
    {
        auto& thread = getGlobalFilterThread();
        return index < numTypeFilters ? thread.getInstrumentFilter (index)
                                      : thread.getSourceFilter (index - numTypeFilters);
    }

    void setFilter (int index, bool on)
    {
        auto& thread = getGlobalFilterThread();

        if (index < numTypeFilters)
            thread.setInstrumentFilter (index, on);
        else
            thread.setSourceFilter (index - numTypeFilters, on);
    }
}
