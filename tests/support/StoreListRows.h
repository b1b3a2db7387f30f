#pragma once

#include "screens/store/VantaVendoryComponent.h"

/** Where a category or a cabinet stands in the store's lists, -1 when it is not listed. */
namespace StoreListRows
{
    inline int categoryNamed (const VendoryCategoryArray& categories, const juce::String& name)
    {
        for (int i = 0; i < categories.size(); ++i)
            if (categories.getReference (i).catName == name)
                return i;

        return -1;
    }

    inline int cabinetNamed (const VendoryItemArray& shown, const juce::String& name)
    {
        for (int i = 0; i < shown.size(); ++i)
            if (shown.getReference (i).name == name)
                return i;

        return -1;
    }
}
