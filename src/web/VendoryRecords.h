#pragma once

#include <juce_core/juce_core.h>

#include "device/RecordArrays.h"

#include <memory>

/** A store picture as its encoded bytes (the core has no graphics), shared by every copy of
    the item that carries it: copying an item never copies the picture. Null when there is none. */
class VendoryPicture
{
public:
    VendoryPicture() = default;
    explicit VendoryPicture (juce::MemoryBlock encoded)
        : bytes (encoded.isEmpty() ? nullptr : std::make_shared<const juce::MemoryBlock> (std::move (encoded)))
    {
    }

    bool isNull() const noexcept   { return bytes == nullptr; }
    bool isValid() const noexcept  { return bytes != nullptr; }

    /** The encoded bytes; an empty block for a null picture. */
    const juce::MemoryBlock& getBytes() const noexcept
    {
        static const juce::MemoryBlock none;
        return bytes != nullptr ? *bytes : none;
    }

    const void* getData() const noexcept { return getBytes().getData(); }
    size_t getSize() const noexcept      { return getBytes().getSize(); }

    /** True when both share the same bytes (or both are null). */
    bool sharesBytesWith (const VendoryPicture& other) const noexcept { return bytes == other.bytes; }

private:
    std::shared_ptr<const juce::MemoryBlock> bytes;
};

/** One cabinet as the store sells it; a value type, copied into and out of every list. */
struct VendoryItem
{
    int id = 0;                 // only items with an id above 0 can be previewed, rated or bought
    juce::String name;
    juce::String description;
    juce::String sizeText;
    int instrument = 0;
    int rating = 0;             // whole stars 0..5
    bool bought = false;
    float price = 0.0f;         // euros, tax included
    VendoryPicture picture;
    bool rated = false;
    juce::String infoText;      // the credit line of the cabinet information
};

/** One category (pack): the identifiers not bought, then those bought. */
struct VendoryCategory
{
    int catID = 0;
    juce::String catName;
    juce::String catDescription;
    int totalCount = 0;
    juce::Array<int> cabinetIds;
    int boughtCount = 0;
    int inCartCount = 0;
};

/** One quantity-discount tier of the cart. */
struct VendoryDiscount
{
    int discountID = 0;
    juce::String discountName;
    int discountPriority = 0;
    int discountQuantity = 0;
    int discountPercent = 0;
};

using VendoryItemArray = RecordArray<VendoryItem>;
using VendoryCategoryArray = RecordArray<VendoryCategory>;
using VendoryDiscountArray = RecordArray<VendoryDiscount>;

/** The order of a shown cabinet list (with a stable sort): cabinets not bought first, then
    by name ignoring case. Usable as a JUCE array comparator. */
struct VendoryItemSorter
{
    static int compareElements (const VendoryItem& first, const VendoryItem& second)
    {
        if (first.bought == second.bought)
            return first.name.compareIgnoreCase (second.name);

        return (int) first.bought - (int) second.bought;
    }
};
