/*
 * Checks the table of resources built into the program: the hash of a name, the lookup by that
 * hash, the make-up and order of the name list, and the content of the factory presets. A lookup
 * hashes the name it is given, returns the data and writes its length through a reference, with
 * null and 0 for a miss. The hash alone decides a match, so the list's hashes must be distinct.
 * Registration adds to what lookups find, so the test that registers uses a picture the other
 * tests do not ask for.
 */
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "resources/EmbeddedResources.h"

#include <set>

namespace
{
    juce::String nameAt (int index)
    {
        return resourceNames[index];
    }

    bool isPresetName (const juce::String& name)
    {
        return name.endsWith ("_cvn");
    }
}

TEST (EmbeddedResourceHash, MatchesKnownValues)
{
    struct Case { const char* name; unsigned int hash; };
    // The hash starts at 0 and becomes hash * 31 + character, wrapped at 32 bits: "abc" is (97 *
    // 31 + 98) * 31 + 99 = 96354. The literal "\x80" "a" is split because the hex escape would
    // otherwise take in the a.
    const Case cases[] = {
        { "lcd_png", 4290696375u },
        { "abc", 96354u },
        { "", 0u },
        { nullptr, 0u },
        { "\xff", 4294967295u },       // bytes above 127 count as negative
        { "\x80" "a", 4294963425u },   // -128 * 31 + 97, wrapped
    };

    for (auto& c : cases)
        EXPECT_EQ (embeddedResourceHash (c.name), c.hash) << (c.name != nullptr ? c.name : "(null)");
}

TEST (EmbeddedResourceLookup, NamesThatAreNoResourceFindNothing)
{
    const char* names[] = { nullptr, "", "LCD_PNG", "Vanta_01_clean_ballade_cvn", "lcd.png", "lcd_png ",
                            "VANTA_129_SMOOTH_5_cvn", "ORREL_51_SMOOTH_5_cvn", "abc" };

    for (auto* name : names)
    {
        // A value that must not be left standing: on a miss the lookup has to write 0 itself.
        int size = 12345;
        EXPECT_EQ (findEmbeddedResource (name, size), nullptr) << (name != nullptr ? name : "(null)");
        EXPECT_EQ (size, 0);
    }
}

TEST (EmbeddedResourceLookup, ComparesHashesOnly)
{
    // "CL" and "D-" add the same to the hash ('C' * 31 + 'L' == 'D' * 31 + '-').
    int size = 0;
    auto* original = findEmbeddedResource ("VANTA_01_CLEAN_BALLADE_cvn", size);
    int collidingSize = 0;
    auto* colliding = findEmbeddedResource ("VANTA_01_D-EAN_BALLADE_cvn", collidingSize);

    // Without this, two misses would compare equal as null pointers and the test would pass.
    ASSERT_NE (original, nullptr);
    EXPECT_EQ (colliding, original);
    EXPECT_EQ (collidingSize, size);
}

TEST (EmbeddedResourceNames, ListHasTheFixedShape)
{
    ASSERT_EQ (resourceNamesCount, 757);
    EXPECT_EQ (nameAt (0), "backgroundkr404_normal2_png");
    EXPECT_EQ (nameAt (1), "VANTA_01_CLEAN_BALLADE_cvn");
    EXPECT_EQ (nameAt (307), "ORREL_50_SMOOTH_5_cvn");
    EXPECT_EQ (nameAt (308), "aboutboxempty9_png");
    EXPECT_EQ (nameAt (752), "ericssontf");
    EXPECT_EQ (nameAt (756), "futura_std_medium_3");

    int pictures = 0, presets = 0;

    for (int i = 0; i < resourceNamesCount; ++i)
    {
        pictures += nameAt (i).endsWith ("_png") ? 1 : 0;
        presets += isPresetName (nameAt (i)) ? 1 : 0;
    }

    // The 307 presets are 128 VANTA, 128 DXR and 51 ORREL names. With 445 pictures that makes 752
    // of 757, leaving five names of neither kind.
    EXPECT_EQ (pictures, 445);
    EXPECT_EQ (presets, 307);
}

TEST (EmbeddedResourceNames, NamesAndHashesAreDistinct)
{
    // Sets drop duplicates, so a repeated name or hash makes the count fall short. Two names
    // sharing a hash could not be told apart by a lookup.
    std::set<std::string> names;
    std::set<unsigned int> hashes;

    for (int i = 0; i < resourceNamesCount; ++i)
    {
        ASSERT_NE (resourceNames[i], nullptr);
        names.insert (resourceNames[i]);
        hashes.insert (embeddedResourceHash (resourceNames[i]));
    }

    EXPECT_EQ ((int) names.size(), resourceNamesCount);
    EXPECT_EQ ((int) hashes.size(), resourceNamesCount);
}

TEST (EmbeddedResourceNames, FactoryPresetsFollowSeriesAndNumberOrder)
{
    struct Series { const char* prefix; int first; int last; };
    const Series series[] = { { "VANTA_", 1, 128 }, { "DXR_", 1, 128 }, { "ORREL_", 0, 50 } };

    // Index 0 is a picture. The presets then run without a gap, so the loops end at 1 + 128 + 128
    // + 51 = 308.
    int index = 1;

    for (auto& s : series)
    {
        for (int number = s.first; number <= s.last; ++number, ++index)
        {
            auto name = nameAt (index);
            auto digits = name.fromFirstOccurrenceOf (s.prefix, false, false).upToFirstOccurrenceOf ("_", false, false);
            auto expectedDigits = juce::String (number).paddedLeft ('0', 2);

            ASSERT_TRUE (name.startsWith (s.prefix)) << name;
            EXPECT_EQ (digits, expectedDigits) << name;
        }
    }

    EXPECT_EQ (index, 308);
    // The second Vanta bank repeats the titles of the first.
    EXPECT_EQ (nameAt (100), "VANTA_100_METAL_3_cvn");
    EXPECT_EQ (nameAt (65).fromFirstOccurrenceOf ("VANTA_65", false, false),
               nameAt (1).fromFirstOccurrenceOf ("VANTA_01", false, false));
}

// The core links the factory presets but no artwork: they must be found without it.
TEST (EmbeddedResourceLookup, CoreFindsEveryFactoryPresetAsPresetDocument)
{
    for (int i = 0; i < resourceNamesCount; ++i)
    {
        if (! isPresetName (nameAt (i)))
            continue;

        int size = 0;
        auto* data = findEmbeddedResource (resourceNames[i], size);
        ASSERT_NE (data, nullptr) << nameAt (i);
        ASSERT_GT (size, 0);

        auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
        ASSERT_NE (xml, nullptr) << nameAt (i);
        EXPECT_TRUE (xml->hasTagName ("CVN"));

        auto product = xml->getChildByName ("CVN_PRODUCT")->getIntAttribute ("value");
        auto expectedProduct = nameAt (i).startsWith ("VANTA") ? 4 : nameAt (i).startsWith ("DXR") ? 5 : 7;
        EXPECT_EQ (product, expectedProduct) << nameAt (i);

        auto* instance = xml->getChildByName ("INSTANCES")->getChildByName ("INSTANCE");
        ASSERT_NE (instance, nullptr);
        // The defaults here and below lie outside what is accepted (-1 where 0 is expected, -1 for
        // 0 to 127, 1 for -95 to 0), so a missing attribute fails instead of passing unnoticed.
        EXPECT_EQ (instance->getIntAttribute ("ID", -1), 0);
        EXPECT_TRUE (instance->getChildByName ("CVN_NOM_MESURE")->getStringAttribute ("value").isNotEmpty());

        for (auto* value : instance->getChildIterator())
        {
            if (value->hasTagName ("CVN_NOM_MESURE") || value->hasTagName ("CVN_LEVEL_OUT_L_DB"))
                continue;

            auto v = value->getIntAttribute ("value", -1);
            EXPECT_TRUE (v >= 0 && v <= 127) << nameAt (i) << " " << value->getTagName() << " " << v;
        }

        auto db = instance->getChildByName ("CVN_LEVEL_OUT_L_DB")->getIntAttribute ("value", 1);
        EXPECT_TRUE (db >= -95 && db <= 0) << nameAt (i);
    }
}

TEST (EmbeddedResourceLookup, PicturesAndTypefacesComeOnlyWithTheUserInterfaceLibrary)
{
    int size = 1;
    EXPECT_EQ (findEmbeddedResource ("lcd_png", size), nullptr);
    EXPECT_EQ (findEmbeddedResource ("futura_std_medium_0", size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (EmbeddedResourceRegistration, AddsResourcesOfKnownNamesOnly)
{
    // Static, because the lookup hands back the very pointer that was registered, as compared
    // below. The size 7 leaves out the terminating zero, and an entry with a null name must be
    // tolerated.
    static const char bytes[] = "picture";
    static const EmbeddedResourceEntry entries[] = {
        { "youtube_png", bytes, 7 },
        { "not_a_resource_png", bytes, 7 },
        { nullptr, bytes, 7 },
    };

    registerEmbeddedResources (entries, 3);

    int size = 0;
    EXPECT_EQ (findEmbeddedResource ("youtube_png", size), bytes);
    EXPECT_EQ (size, 7);
    EXPECT_EQ (findEmbeddedResource ("not_a_resource_png", size), nullptr);
    EXPECT_EQ (size, 0);
}
