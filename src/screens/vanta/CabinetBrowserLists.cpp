#include "screens/vanta/CabinetBrowserLists.h"

#include "files/FilterThread.h"

const CabinetInfo* CabinetBrowserLists::findById (int id) const
{
    const int index = id - 1;

    if (juce::isPositiveAndBelow (index, displayed.size()))
        return &displayed.getReference (index);

    const int favourite = index - displayed.size();

    if (juce::isPositiveAndBelow (favourite, favourites.size()))
        return &favourites.getReference (favourite);

    return nullptr;
}

namespace
{
    std::function<CabinetBrowserLists()>& provider()
    {
        static std::function<CabinetBrowserLists()> current;
        return current;
    }
}

CabinetBrowserLists CabinetBrowserSource::get()
{
    if (auto& p = provider())
        return p();

    return fromFilterThread (getGlobalFilterThread());
}

CabinetBrowserLists CabinetBrowserSource::fromFilterThread (const FilterThread& thread)
{
    CabinetBrowserLists lists;
    lists.passDone = thread.getState() == FilterThread::finished;
    lists.merged = thread.getMergedList();
    lists.displayed = thread.getFilteredList();
    lists.favourites = thread.getFilteredFavourites();
    lists.categories = thread.getCategoryList();

    // The computer sub-menu's tree: the builder's computer files (its displayed computer
    // entries that are not favourites) that are user impulses; its cabinets are listed by
    // category instead. One walk, whatever the sizes of the lists.
    for (const auto& entry : lists.displayed)
        if (entry.type == 2 && entry.source == CabinetInfo::sourceComputer && entry.flag2 == 0)
            lists.userImpulsePaths.add (entry.file.getFullPathName());

    return lists;
}

void CabinetBrowserSource::setProvider (std::function<CabinetBrowserLists()> newProvider)
{
    provider() = std::move (newProvider);
}
