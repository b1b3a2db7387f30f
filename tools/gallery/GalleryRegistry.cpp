/*
 * Keeps the gallery's pages in one shared list, which add fills and getPages copies and sorts.
 */
#include "gallery/GalleryRegistry.h"

#include <algorithm>

namespace
{
    std::vector<GalleryPage>& registeredPages()
    {
        // Built on first use, because pages register during static initialisation, whose order
        // across source files is not fixed.
        static std::vector<GalleryPage> pages;
        return pages;
    }
}

bool GalleryRegistry::add (const juce::String& name, std::function<std::unique_ptr<juce::Component> (float)> build)
{
    registeredPages().push_back ({ name, std::move (build) });
    return true;
}

std::vector<GalleryPage> GalleryRegistry::getPages()
{
    auto pages = registeredPages();
    std::sort (pages.begin(), pages.end(), [] (const auto& a, const auto& b) { return a.name < b.name; });
    return pages;
}
