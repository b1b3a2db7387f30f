#include "device/BrowserSettings.h"

#include "files/FilterThread.h"

namespace BrowserSettings
{
    namespace
    {
        constexpr int numTypeFilters = 3;
    }

    // The favourites source, not the last pass's merged favourites: it holds every toggle
    // at once and also what was loaded before any pass ran, so saving loses nothing.
    juce::Array<CabinetInfo> getFavourites()
    {
        return getGlobalFilterThread().getFavouritesSource();
    }

    void setFavourites (const juce::Array<CabinetInfo>& newFavourites)
    {
        getGlobalFilterThread().setFavouritesSource (newFavourites);
    }

    juce::String getSearchText()
    {
        return getGlobalFilterThread().getFilterText();
    }

    void setSearchText (const juce::String& text)
    {
        getGlobalFilterThread().setSearchText (text);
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
