#pragma once

// What the list builder's hand-overs and its passes share: the snapshot of the sources,
// the results of a pass, the settings a pass reads and the favourite rules.

#include "files/FilterThread.h"
#include "resources/EmbeddedResources.h"

#include <memory>

namespace FilterThreadData
{
    using InfoList = std::shared_ptr<const juce::Array<CabinetInfo>>;

    inline InfoList emptyList()
    {
        static const InfoList empty = std::make_shared<const juce::Array<CabinetInfo>>();
        return empty;
    }

    inline bool sameFavourite (const CabinetInfo& a, const CabinetInfo& b)
    {
        return a.name == b.name && a.type == b.type;
    }

    /** The favourite of the same name and kind; for user impulses the first with the same
        file (two empty files match), failing that the first of the same bank. */
    inline int findFavourite (const juce::Array<CabinetInfo>& favourites, const CabinetInfo& entry)
    {
        for (int i = 0; i < favourites.size(); ++i)
            if (sameFavourite (favourites.getReference (i), entry) && (entry.type != 2 || favourites.getReference (i).file == entry.file))
                return i;

        for (int i = 0; entry.type == 2 && i < favourites.size(); ++i)
            if (sameFavourite (favourites.getReference (i), entry) && favourites.getReference (i).bank == entry.bank)
                return i;

        return -1;
    }

    /** A favourite of the user's list for a merged entry: cabinets by name and kind; user
        impulses also by file (on the computer) or by bank (on the unit). */
    inline bool isFavourite (const juce::Array<CabinetInfo>& favourites, const CabinetInfo& entry)
    {
        for (const auto& favourite : favourites)
        {
            if (! sameFavourite (favourite, entry))
                continue;

            if (entry.type != 2)
                return true;

            if (entry.source == CabinetInfo::sourceComputer ? favourite.file == entry.file : favourite.bank == entry.bank)
                return true;
        }

        return false;
    }
}

/** The source lists as one snapshot: hand-overs replace it, a pass keeps the one it took. */
struct FilterThread::Sources
{
    using InfoList = FilterThreadData::InfoList;
    InfoList unit = FilterThreadData::emptyList(), computer = FilterThreadData::emptyList(), store = FilterThreadData::emptyList();
    std::array<InfoList, numBanks> banks { FilterThreadData::emptyList(), FilterThreadData::emptyList(),
                                           FilterThreadData::emptyList(), FilterThreadData::emptyList() };
    InfoList favourites = FilterThreadData::emptyList();
    juce::StringArray unitNames, computerNames, storeNames;
    juce::StringArray storeCategories;
    juce::StringArray categories;
    bool unitReceived = false, computerReceived = false, storeReceived = false;
    std::array<bool, numBanks> banksReceived {};
};

/** What a pass publishes. */
struct FilterThread::Results
{
    FilterThreadData::InfoList merged = FilterThreadData::emptyList();
    juce::Array<CabinetInfo> mergedFavourites, filtered, filteredFavourites, favouritesList;
    juce::Array<juce::File> computerFiles;
};

/** The switches and texts a pass reads once, at its start. */
struct FilterThread::Settings
{
    std::array<bool, 3> kinds {}, sources {};
    bool favouritesList = true;
    juce::String searchText;
    juce::File userImpulseFolder;
    int productType = 0;
};
