/*
 * Checks the built-in cabinet names of each product type for the right count, for duplicates and
 * for names that would not fit a slot record.
 */
#include <gtest/gtest.h>

#include "device/FactoryCabinetNames.h"
#include "device/ProductType.h"
#include "device/SlotRecords.h"

TEST (FactoryCabinetNames, EachFamilyHasItsFullListOfDistinctUnitNames)
{
    struct Case { int productType; int expectedCount; };
    const Case cases[] = {
        { (int) ProductType::kr404, kr404FactoryCabinetCount },
        { (int) ProductType::orrel, kr404FactoryCabinetCount },
        { (int) ProductType::vanta, vantaFactoryCabinetCount },
        { (int) ProductType::dxr,   vantaFactoryCabinetCount },
        { (int) ProductType::none,  0 },
        { (int) ProductType::pl505, 0 },
        { 9,                        0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.productType);
        const auto names = getFactoryCabinetNames (c.productType);
        // A wrong count ends the whole test here, so the rows after it are not run.
        ASSERT_EQ (names.size(), c.expectedCount);

        juce::StringArray distinct (names);
        // The argument false makes the comparison case-sensitive.
        distinct.removeDuplicates (false);
        EXPECT_EQ (distinct.size(), names.size());

        // The factory checks compare these with the names the unit keeps in its slots.
        for (const auto& name : names)
        {
            EXPECT_TRUE (name.isNotEmpty());
            EXPECT_EQ (name, name.trim());
            // The limit counts UTF-8 bytes, not characters: an accented Latin letter takes two.
            EXPECT_LE ((int) name.getNumBytesAsUTF8(), CabinetSlotRecord::nameLength) << name;
        }
    }
}
