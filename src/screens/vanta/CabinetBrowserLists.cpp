#include "screens/vanta/CabinetBrowserLists.h"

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

    return {};
}

void CabinetBrowserSource::setProvider (std::function<CabinetBrowserLists()> newProvider)
{
    provider() = std::move (newProvider);
}
