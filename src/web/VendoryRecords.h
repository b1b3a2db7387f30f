#pragma once

#include <juce_core/juce_core.h>

/** One store cabinet. The picture is kept as its encoded bytes: the core has no graphics. */
struct VendoryItem
{
    int id = 0;
    juce::String name;
    juce::String text2;
    juce::String description;
    juce::String sizeText;
    int instrument = 0;
    int rating = 0;
    bool bought = false;
    float price = 0.0f;
    juce::MemoryBlock picture;
    bool rated = false;
    juce::String studio;
    juce::String infoText;
};

/** One store category: the cabinet identifiers not bought, then those bought. */
struct VendoryCategory
{
    int id = 0;
    juce::String name;
    juce::String description;
    int total = 0;
    juce::Array<int> cabinetIds;
    int boughtCount = 0;
    int secondCount = 0;
    int catID = 0;
    juce::String catName;
    juce::String catDescription;
    int totalCount = 0;
    int inCartCount = 0;
};

/** One quantity discount. */
struct VendoryDiscount
{
    int id = 0;
    juce::String name;
    int priority = 0;
    int minimumQuantity = 0;
    int percent = 0;
    int discountID = 0;
    juce::String discountName;
    int discountPriority = 0;
    int discountQuantity = 0;
    int discountPercent = 0;
};

using VendoryItemArray = juce::Array<VendoryItem>;
using VendoryCategoryArray = juce::Array<VendoryCategory>;
using VendoryDiscountArray = juce::Array<VendoryDiscount>;
