#include "support/ControllerFixture.h"

namespace
{
    class FactoryPresetListTest : public ControllerFixture {};
}

TEST_F (FactoryPresetListTest, ListPerModel)
{
    struct Case { int model; int count; const char* firstName; int firstIndex; const char* lastName; int lastIndex; };
    const Case cases[] = {
        { 3, 128, "CLEAN BALLADE", 0, nullptr, 127 },
        { 4, 128, "CLEAN BALLADE", 0, nullptr, 127 },
        { 6, 51, "WELCOME", 0, nullptr, 50 },
        { 1, 0, nullptr, 0, nullptr, 0 },
        { 0, 0, nullptr, 0, nullptr, 0 },
    };

    auto& c = buildController();

    for (const auto& k : cases)
    {
        c.mProductType = k.model;
        c.buildFactoryPresetList();
        ASSERT_EQ (c.mFactoryPresets.size(), k.count) << "model " << k.model;

        if (k.count == 0)
            continue;

        EXPECT_EQ (c.mFactoryPresets.getFirst().name, k.firstName);
        EXPECT_EQ (c.mFactoryPresets.getFirst().index, k.firstIndex);
        EXPECT_EQ (c.mFactoryPresets.getLast().index, k.lastIndex);

        for (const auto& preset : c.mFactoryPresets)
        {
            EXPECT_TRUE (preset.text.startsWith ("<?xml")) << preset.name;
            EXPECT_FALSE (preset.name.containsChar ('_')) << preset.name;
        }
    }

    c.mProductType = 3;
    c.buildFactoryPresetList();
    bool found = false;

    for (const auto& preset : c.mFactoryPresets)
        if (preset.index == 99)
            found = preset.name == "METAL 3";

    EXPECT_TRUE (found);
}
