/*
 * Builds older preset files byte by byte and reads them back through readLegacyPresetFile, which
 * picks the form from the file extension and, for ".cvn", from the version in the second byte. The
 * Bytes helper appends fields in file order, pads the result to the size a form needs and writes
 * it to a test folder. The tests then look at the converted values by index, at the size and count
 * limits, and at loadPresetFile, whose result is seen through getLoadedPreset.
 */
#include <gtest/gtest.h>

#include "files/LegacyPresetBank.h"
#include "files/LoadedPreset.h"
#include "support/RecordingNotifier.h"
#include "support/TestDataDir.h"

#include <vector>

namespace
{
    struct Bytes
    {
        std::vector<uint8_t> data;

        Bytes& byte (int b) { data.push_back ((uint8_t) b); return *this; }
        Bytes& text (const char* t, size_t length)
        {
            // Longer text is cut at the field length and shorter text is filled with zeros, so a
            // name as long as its field, such as ABCDEFGHIJ in 10 bytes, has no closing zero.
            for (size_t i = 0; i < length; ++i)
                data.push_back (i < strlen (t) ? (uint8_t) t[i] : 0);
            return *this;
        }
        Bytes& integer (int v)
        {
            // Lowest byte first: 100 is written as 64 00 00 00 in hexadecimal. The cast to
            // unsigned comes before the shift, so a negative value gives its plain bit pattern.
            for (int i = 0; i < 4; ++i)
                data.push_back ((uint8_t) ((uint32_t) v >> (8 * i)));
            return *this;
        }
        Bytes& padTo (size_t size) { data.resize (size, 0); return *this; }

        juce::File write (const juce::File& file) const
        {
            file.replaceWithData (data.data(), data.size());
            return file;
        }
    };

    /** One ".pzr" record: 37 integers in the file's order, the simulation settings first. */
    void pzrRecord (Bytes& b, const char* name)
    {
        // Two integers come before the 37 below, so a record takes 10 + 8 + 148 = 166 bytes. One
        // value added or left out would shift all that follow, the second record included.
        b.text (name, 10).integer (0).integer (0);
        const int values[] = { 2, 3, 40, 50, /* not 278 */ 0, 0, 0, 0, /* mode */ 2, 10, 11, 12, 13, 14, 0, 0, 0, 0,
                               0, 0, 0, 0, 0, 0, /* level */ 100, 0, /* not 304 */ 0, 0, 0,
                               /* not 12 */ 0, 5, 20, 60, 70, 1, 0, 0 };

        for (int v : values)
            b.integer (v);
    }

    juce::File pzrFixture (const juce::File& folder)
    {
        Bytes b;
        b.integer (9).integer (0).integer (0).integer (3).integer (0);
        pzrRecord (b, "ABCDEFGHIJ");
        // A second record with another name lets the test show that the bank takes the first.
        pzrRecord (b, "SECOND");
        return b.write (folder.getChildFile ("fixture.pzr"));
    }
}

TEST (LegacyPreset, PzrFileConvertsToTheCurrentValues)
{
    TestDataDir dir;
    LegacyPresetBank bank;
    ASSERT_TRUE (readLegacyPresetFile (bank, pzrFixture (dir.getFolder())));
    EXPECT_EQ (bank.getName(), "ABCDEFGHIJ");

    // The order differs from the record's: 5, 20, 60, 70, 1 from near its end land at 1 to 5, then
    // 3, 40, 50 from its start at 13 to 15, and 10 to 14 at 19 to 23. The level 100 is converted
    // and becomes 95 at index 24.
    const int expected[presetValueCount] = { 1, 5, 20, 60, 70, 1, 1, 2, 0, 0, 0, 0, 0, 3, 40, 50, 1, 1, 1,
                                             10, 11, 12, 13, 14, 95, 0, 0, 63, 0, 10, 22, 22, 20, 89, 0 };

    for (int i = 0; i < presetValueCount; ++i)
        EXPECT_EQ (bank.getValue (i), expected[i]) << "value " << i;

    EXPECT_EQ (bank.getValue (35), 0);
}

TEST (LegacyPreset, EachFormReadsItsFixture)
{
    TestDataDir dir;
    const auto folder = dir.getFolder();

    // Version 1: 145 bytes; record byte 299 (file byte 68) is the record version.
    Bytes v1;
    v1.byte (0).byte (1).byte (0).byte (1).byte (9).byte (20).byte (64).byte (64).byte (1).text ("OLD ONE", 32);
    v1.padTo (145);
    // The nine leading bytes and the 32-byte name end at byte 40, so the settings start here. A
    // file byte is its record number less 231: 272 - 231 = 41.
    v1.data[41] = 1;   // simulation mode (record 272)
    v1.data[42] = 4;   // microphone (record 273)
    v1.data[71] = 1;   // simulation on (record 302)

    // Version 2: 1,617 bytes; the amplifier model travels in its older numbering.
    Bytes v2;
    v2.byte (0).byte (2).byte (0).byte (1).byte (3).byte (7);
    v2.padTo (1617);

    // Version 3: a bank of one record, no amplifier conversion.
    Bytes v3;
    v3.byte (0).byte (3).byte (0).byte (3).byte (0).byte (1).byte (0).byte (0).byte (0).byte (0).byte (0).byte (0);
    v3.byte (1).byte (3).byte (7);
    v3.padTo (1322);

    // ".preset": the mode integer 0 gives equaliser off.
    Bytes preset;
    preset.text ("PRESETNAME", 10).integer (0).integer (0).integer (3);
    preset.padTo (50);

    struct Case { const char* what; juce::File file; int index; int expected; };
    // The initialisers run in order and before the loop, so a file is written once, by the first
    // row that names it, and later rows just refer to it.
    const Case cases[] = {
        { "v1 amp model 9 has no row: kept", v1.write (folder.getChildFile ("v1.cvn")), 1, 7 },
        { "v1 microphone", folder.getChildFile ("v1.cvn"), 13, 4 },
        { "v1 simulation on", folder.getChildFile ("v1.cvn"), 6, 1 },
        { "v2 older amp number 3 is row 2", v2.write (folder.getChildFile ("v2.cvn")), 1, 2 },
        { "v3 amp model kept", v3.write (folder.getChildFile ("v3.cvn")), 1, 3 },
        { ".preset simulation mode", preset.write (folder.getChildFile ("p.preset")), 7, 3 },
        { ".preset equaliser off", folder.getChildFile ("p.preset"), 17, 0 },
    };

    for (const auto& c : cases)
    {
        LegacyPresetBank bank;
        ASSERT_TRUE (readLegacyPresetFile (bank, c.file)) << c.what;
        EXPECT_EQ (bank.getValue (c.index), c.expected) << c.what;
    }

    LegacyPresetBank named;
    ASSERT_TRUE (readLegacyPresetFile (named, folder.getChildFile ("p.preset")));
    EXPECT_EQ (named.getName(), "PRESETNAME");
}

TEST (LegacyPreset, SizeLimitsAndBadCountsAreRefusedWithAMessage)
{
    TestDataDir dir;
    const auto folder = dir.getFolder();

    auto sized = [&] (const char* name, std::initializer_list<int> head, size_t size)
    {
        Bytes b;

        for (int v : head)
            b.byte (v);

        b.padTo (size);
        return b.write (folder.getChildFile (name));
    };

    struct Case { juce::File file; bool accepted; };
    // ".preset" and ".pzr" need at least 50 bytes, version 1 takes 145 but neither 144 nor 146,
    // and version 2 takes 1617 but not 1616. In version 3 the sixth byte is the record count: 0
    // and 101 are refused, while 100 is accepted even in a file of 200 bytes.
    const Case cases[] = {
        { sized ("a49.preset", {}, 49), false }, { sized ("a50.preset", {}, 50), true },
        { sized ("b49.pzr", {}, 49), false },    { sized ("b50.pzr", {}, 50), true },
        { sized ("c144.cvn", { 0, 1 }, 144), false }, { sized ("c145.cvn", { 0, 1 }, 145), true },
        { sized ("c146.cvn", { 0, 1 }, 146), false },
        { sized ("d1616.cvn", { 0, 2 }, 1616), false }, { sized ("d1617.cvn", { 0, 2 }, 1617), true },
        { sized ("e0.cvn", { 0, 3, 0, 0, 0, 0 }, 200), false },
        { sized ("e101.cvn", { 0, 3, 0, 0, 0, 101 }, 200), false },
        { sized ("e100.cvn", { 0, 3, 0, 0, 0, 100 }, 200), true },
    };

    for (const auto& c : cases)
    {
        RecordingNotifier notifier;
        LegacyPresetBank bank;
        EXPECT_EQ (readLegacyPresetFile (bank, c.file), c.accepted) << c.file.getFileName();
        EXPECT_EQ (notifier.texts.size(), c.accepted ? 0 : 1) << c.file.getFileName();

        if (! c.accepted && ! notifier.texts.isEmpty())
        {
            EXPECT_EQ (notifier.texts[0], "Cannot read file: " + c.file.getFullPathName());
        }
    }

    // Another version is refused without a message; an extension in other letters is no form.
    RecordingNotifier notifier;
    LegacyPresetBank bank;
    EXPECT_FALSE (readLegacyPresetFile (bank, sized ("f.cvn", { 0, 4 }, 200)));
    EXPECT_FALSE (readLegacyPresetFile (bank, sized ("g.PRESET", {}, 60)));
    EXPECT_TRUE (notifier.texts.isEmpty());
}

TEST (LegacyPreset, LoadingAnOlderFormFillsTheLoadedPresetAndAFailureChangesNothing)
{
    TestDataDir dir;
    RecordingNotifier notifier;
    ASSERT_TRUE (loadPresetFile (pzrFixture (dir.getFolder())));
    auto loaded = getLoadedPreset();
    // The preset is named after the file, while the name stored in the record goes to the cabinet.
    EXPECT_EQ (loaded.presetName, "fixture");
    EXPECT_EQ (loaded.cabinetName, "ABCDEFGHIJ");
    EXPECT_FALSE (loaded.arcade);
    EXPECT_EQ (loaded.values[24], 95);

    const auto bad = dir.getFolder().getChildFile ("bad.CVN");
    ASSERT_TRUE (bad.replaceWithText ("<CVN/>"));
    EXPECT_FALSE (loadPresetFile (bad));
    EXPECT_FALSE (loadPresetFile (dir.getFolder().getChildFile ("missing.cvn")));
    // Both failed loads must leave the earlier preset in place, not a half-filled or empty one.
    EXPECT_EQ (getLoadedPreset().presetName, "fixture");
}
