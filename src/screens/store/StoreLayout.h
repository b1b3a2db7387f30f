#pragma once

#include "web/VendoryRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** Where one family's store screen puts the store side, at UI scale 1, and how it differs. */
struct StoreLayout
{
    bool krFamily = false;
    juce::Point<int> panel, story;
    int pagePictureX = 0;                         // left edge the page picture is centred from
    std::array<int, 5> starX {};
    int starY = 0;
    int hoverLeft = 0, hoverRight = 0, hoverTop = 0, hoverBottom = 0;
    juce::Rectangle<int> pageArea;                // repainted when the page changes
    juce::Point<int> download, add, addPack, emptyCart, checkOut, discountHelp;
    juce::Rectangle<int> cartList, categoryList, cabList, backToList, previousCab, nextCab,
                         previewTitle, studioName, previewDescription, cabDescription, cabPrice,
                         cartDiscount, cartTotal, waitLabel;
    int cartRemoveXFew = 380, cartRemoveXMany = 355;
    std::array<int, 3> categoryColumns {};
    juce::Justification cartDiscountJustification = juce::Justification::centredRight;
    bool scrollBarsHide = true;

    static const StoreLayout& vanta();
    static const StoreLayout& kr();
};

/** A family's lists that outlive its screen: the catalogue's categories with their in-cart
    counts, the discount tiers, their help text and the shown cabinets. */
struct StoreFamilyLists
{
    VendoryCategoryArray categories;
    VendoryDiscountArray tiers;
    juce::String discountText;
    VendoryItemArray shown;

    static StoreFamilyLists& get (bool krFamily);
};
