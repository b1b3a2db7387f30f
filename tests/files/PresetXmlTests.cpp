/*
 * Pins how preset values turn into XML text and back, including the conversions that older
 * document versions need. The tests build small documents from the helpers below or take embedded
 * factory presets, read them into a PresetData and compare single values by index or the whole
 * text written back. Reads report 0 for success, and a failed one must leave the earlier values in
 * place. The last test follows factory text one step further, into the loaded preset that the
 * program shares.
 */
#include <gtest/gtest.h>

#include "files/LoadedPreset.h"
#include "files/PresetData.h"
#include "resources/EmbeddedResources.h"
#include "support/TestDataDir.h"

namespace
{
    // The lookup reports the length through size, and the text is decoded as UTF-8 from exactly
    // that many bytes. An unknown name gives an empty string instead of a failure here, so the
    // calling test has to notice it.
    juce::String factoryText (const char* name)
    {
        int size = 0;
        const char* data = findEmbeddedResource (name, size);
        return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
    }

    /** A single-instance document with the given header and instance elements. */
    juce::String document (const juce::String& header, const juce::String& instance)
    {
        // Header elements become siblings of INSTANCES directly under the root, while instance
        // elements go inside the instance with ID 0. A value put on the wrong side would not be
        // where the reader's rows expect it.
        return "<CVN>" + header + "<INSTANCES><INSTANCE ID=\"0\">" + instance + "</INSTANCE></INSTANCES></CVN>";
    }

    // The value is inserted without XML escaping, so callers must pass text free of quotes,
    // ampersands and angle brackets.
    juce::String element (const juce::String& tag, const juce::String& value)
    {
        return "<" + tag + " value=\"" + value + "\"/>";
    }

    juce::String version (int v) { return element ("CVN_VERSION", juce::String (v)); }
}

TEST (PresetXml, EveryFactoryPresetReadAndWrittenBackGivesItsOwnBytes)
{
    int checked = 0;

    for (int i = 0; i < resourceNamesCount; ++i)
    {
        const juce::String name (resourceNames[i]);

        if (! name.endsWith ("_cvn"))
            continue;

        const auto text = factoryText (resourceNames[i]);
        PresetData data;
        ASSERT_EQ (data.readXmlText (text), 0) << name;
        EXPECT_EQ (data.toXmlText(), text) << name;
        ++checked;
    }

    // Without this the test would pass having compared nothing, should no resource name end in
    // "_cvn".
    EXPECT_GT (checked, 0);
}

TEST (PresetXml, WrittenFileEqualsTheLiteralByteForByte)
{
    TestDataDir dir;
    const auto literal = factoryText ("DXR_01_CLEAN_BALLADE_cvn");
    PresetData data;
    ASSERT_EQ (data.readXmlText (literal), 0);

    const auto file = dir.getFolder().getChildFile ("copy.cvn");
    // The target already exists with other content, so the comparison below also shows that
    // writing replaces a file and does not append to it.
    ASSERT_TRUE (file.replaceWithText ("older content"));
    ASSERT_TRUE (data.writeXml (file));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), literal);
}

TEST (PresetXml, OutputLevelIsWrittenAsTableIndexAndDecibels)
{
    struct Case { int level; int index; int db; };
    // Decibels are the level minus 95: level 89 gives -6 and level 0 gives -95. The index comes
    // from a table and does not run in step with the level, as 95 gives 90 but 89 gives 76.
    const Case cases[] = { { 95, 90, 0 }, { 89, 76, -6 }, { 0, 1, -95 }, { 94, 87, -1 } };

    for (const auto& c : cases)
    {
        PresetData data;
        data.setValue (24, c.level);
        auto xml = juce::parseXML (data.toXmlText());
        ASSERT_NE (xml, nullptr);
        auto* instance = xml->getChildByName ("INSTANCES")->getChildByName ("INSTANCE");
        EXPECT_EQ (instance->getChildByName ("CVN_LEVEL_OUT_L")->getIntAttribute ("value"), c.index) << c.level;
        EXPECT_EQ (instance->getChildByName ("CVN_LEVEL_OUT_L_DB")->getIntAttribute ("value"), c.db) << c.level;
    }
}

TEST (PresetXml, ReaderConvertsOlderVersions)
{
    // Program version 3.0 of product 1, without its last part; the rows add that part, because the
    // front/back rule differs between 3.0.4 and 3.0.6.
    const auto oldKR = element ("CVN_PRODUCT", "1") + element ("CVN_VER_SOFT_MAJ", "3") + element ("CVN_VER_SOFT_INT", "0");

    struct Case { const char* what; juce::String header; juce::String instance; int index; int expected; };
    // Level rows of version 9 round the decibels half to even and then add 95, and the order
    // matters: -5.5 rounds to -6 and gives 89, whereas adding first would give 89.5 and round to
    // 90. Front/back is inverted except in the version 4 document from program 3.0.4; the version
    // 5 row with the same program shows that both conditions count. Microphones go through the
    // older list up to version 6 and are taken as stored from version 7.
    const Case cases[] = {
        { "v6 microphone 0 is the older list's 7", version (6), element ("CVN_MIC", "0"), 13, 7 },
        { "v6 without microphone: default through the list", version (6), "", 13, 6 },
        { "v6 microphone out of the list counts as absent", version (6), element ("CVN_MIC", "12"), 13, 6 },
        { "v7 microphone as stored", version (7), element ("CVN_MIC", "0"), 13, 0 },
        { "v9 microphone as stored", version (9), element ("CVN_MIC", "3"), 13, 3 },
        { "v4 microphone through the list", version (4), element ("CVN_MIC", "3"), 13, 4 },
        { "front/back stored inverted", version (9), element ("CVN_FRONTBACK", "0"), 16, 1 },
        { "program 3.0.4 stored front/back as is", version (4) + oldKR + element ("CVN_VER_SOFT_MIN", "4"), element ("CVN_FRONTBACK", "1"), 16, 1 },
        { "program 3.0.6 stored it inverted", version (4) + oldKR + element ("CVN_VER_SOFT_MIN", "6"), element ("CVN_FRONTBACK", "1"), 16, 0 },
        { "v5 front/back inverted", version (5) + oldKR + element ("CVN_VER_SOFT_MIN", "4"), element ("CVN_FRONTBACK", "1"), 16, 0 },
        { "v4 level as stored", version (4), element ("CVN_LEVEL_OUT_L", "50"), 24, 50 },
        { "v5 level index 90 is 0 dB", version (5), element ("CVN_LEVEL_OUT_L", "90"), 24, 95 },
        { "v6 level index 76", version (6), element ("CVN_LEVEL_OUT_L", "76"), 24, 89 },
        { "v6 level index 0 clamps to 0", version (6), element ("CVN_LEVEL_OUT_L", "0"), 24, 0 },
        { "v7 level index 94 gives 96, read as 95", version (7), element ("CVN_LEVEL_OUT_L", "94"), 24, 95 },
        { "v7 level index outside the table counts as absent", version (7), element ("CVN_LEVEL_OUT_L", "200"), 24, 89 },
        { "v9 level from decibels, the index ignored", version (9), element ("CVN_LEVEL_OUT_L", "3") + element ("CVN_LEVEL_OUT_L_DB", "-6"), 24, 89 },
        { "v9 -6.5 dB: the decibels round to even before 95 is added", version (9), element ("CVN_LEVEL_OUT_L_DB", "-6.5"), 24, 89 },
        { "v9 -5.5 dB rounds to -6", version (9), element ("CVN_LEVEL_OUT_L_DB", "-5.5"), 24, 89 },
        { "v9 -0.5 dB rounds to 0", version (9), element ("CVN_LEVEL_OUT_L_DB", "-0.5"), 24, 95 },
        { "v9 without decibels keeps the default", version (9), element ("CVN_LEVEL_OUT_L", "3"), 24, 89 },
        { "absent header: version 0 takes the older list", "", element ("CVN_MIC", "1"), 13, 0 },
        { "values clamp into their rows", version (9), element ("CVN_AMP_PRESENCE", "200"), 3, 127 },
        { "no arcade element: flag 0", version (9), "", 34, 0 },
        { "arcade element", version (9) + element ("CVN_IS_ARCADE_PRESET", "1"), "", 34, 1 },
    };

    for (const auto& c : cases)
    {
        // A new object for each row, so an absent element shows the default and not a value left
        // by the row before.
        PresetData data;
        ASSERT_EQ (data.readXmlText (document (c.header, c.instance)), 0) << c.what;
        EXPECT_EQ (data.getValue (c.index), c.expected) << c.what;
    }
}

TEST (PresetXml, InstancesFromIdOneOnAreIgnoredAndRootNameDoesNotMatter)
{
    PresetData data;
    ASSERT_EQ (data.readXmlText ("<OTHER>" + version (9) + "<INSTANCES>"
                                 "<INSTANCE ID=\"1\">" + element ("CVN_AMP_GAIN", "3") + "</INSTANCE>"
                                 "<INSTANCE ID=\"0\">" + element ("CVN_AMP_GAIN", "7") + "</INSTANCE>"
                                 "</INSTANCES></OTHER>"), 0);
    // Here ID 1 stands ahead of ID 0, and the expectation is taken from the value table rather
    // than written as a number, so it follows a change of the default.
    EXPECT_EQ (data.getValue (2), presetValueTable[2].defaultValue);

    ASSERT_EQ (data.readXmlText ("<OTHER>" + version (9) + "<INSTANCES>"
                                 "<INSTANCE ID=\"0\">" + element ("CVN_AMP_GAIN", "3") + "</INSTANCE>"
                                 "<INSTANCE ID=\"-1\">" + element ("CVN_AMP_GAIN", "7") + "</INSTANCE>"
                                 "</INSTANCES></OTHER>"), 0);
    // An ID below one is still read, and a later instance overwrites an earlier one: the 3 from ID
    // 0 gives way to the 7 from ID -1.
    EXPECT_EQ (data.getValue (2), 7);
}

TEST (PresetXml, ValuesAreWrittenAsStoredAndReadBackClamped)
{
    PresetData data;
    // Row 3 accepts 200 here, since setting does not clamp. The text carries 200 as well, and only
    // reading brings it down to 127.
    data.setValue (3, 200);
    // Front/back is inverted on writing and again on reading: 1 is written as 0 and comes back as
    // 1.
    data.setValue (16, 1);
    PresetData back;
    ASSERT_EQ (back.readXmlText (data.toXmlText()), 0);
    EXPECT_EQ (back.getValue (3), 127);
    EXPECT_EQ (back.getValue (16), 1);
    EXPECT_TRUE (data.toXmlText().contains ("<CVN_AMP_PRESENCE value=\"200\"/>"));
    EXPECT_TRUE (data.toXmlText().contains ("<CVN_FRONTBACK value=\"0\"/>"));
}

TEST (PresetXml, ReadFileTellsExtensionAndXmlFailuresApart)
{
    TestDataDir dir;
    const auto good = factoryText ("VANTA_01_CLEAN_BALLADE_cvn");
    auto upper = dir.getFolder().getChildFile ("a.CVN");
    auto notXml = dir.getFolder().getChildFile ("b.cvn");
    // The content is a valid preset, so only the upper-case extension can be the cause of the
    // refusal.
    ASSERT_TRUE (upper.replaceWithText (good));
    ASSERT_TRUE (notXml.replaceWithText ("\x01\x02 not a document"));

    PresetData data;
    // A marker value: it must survive the failed reads below, which shows that they do not alter
    // the preset before they give up.
    data.setValue (2, 5);
    EXPECT_EQ (data.readFile (upper), 1);
    EXPECT_EQ (data.readFile (notXml), 2);
    EXPECT_EQ (data.getValue (2), 5);
    // The codes belong to each method: text that is not XML gives 1 here, but 2 from readFile,
    // where 1 stands for the extension.
    EXPECT_EQ (data.readXmlText ("no <xml"), 1);
    EXPECT_EQ (data.getValue (2), 5);
}

TEST (PresetXml, NearestTableIndexTiesGoToTheLowerIndex)
{
    const double table[] = { 0.0, 1.0, 2.0 };
    EXPECT_EQ (nearestTableIndex (table, 3, -5.0), 0);
    // 0.5 lies equally far from entries 0 and 1 and goes to the lower index; 0.51 is already
    // nearer to entry 1. A target below the table, such as -5, gives the first entry.
    EXPECT_EQ (nearestTableIndex (table, 3, 0.5), 0);
    EXPECT_EQ (nearestTableIndex (table, 3, 0.51), 1);
    EXPECT_EQ (nearestTableIndex (table, 3, 2.0), 2);
    EXPECT_EQ (roundHalfEven (2.5), 2);
    EXPECT_EQ (roundHalfEven (-2.61 + 0.0), -3);
}

TEST (LoadedPresetTest, FactoryPresetFillsTheLoadedPresetAndBadTextChangesNothing)
{
    ASSERT_TRUE (parseFactoryPreset ("CLEAN BALLADE", factoryText ("VANTA_01_CLEAN_BALLADE_cvn")));
    const auto loaded = getLoadedPreset();
    EXPECT_EQ (loaded.presetName, "CLEAN BALLADE");
    EXPECT_EQ (loaded.cabinetNameLength, 58);
    EXPECT_FALSE (loaded.cabinetName.isEmpty());

    EXPECT_FALSE (parseFactoryPreset ("BROKEN", "not <xml"));
    // Fetched again, because the copy taken above could not show a change made by the failed
    // parse.
    EXPECT_EQ (getLoadedPreset().presetName, "CLEAN BALLADE");
}
