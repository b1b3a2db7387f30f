/*
 * Checks that presets of two instances survive the trip between parameter rows, XML text and a
 * simulated unit. The first two tests use the form alone: rows written to text must parse back
 * unchanged, and small hand-built documents must read with the right defaults and conversions. The
 * others run against a linked unit: a saved slot is uploaded to another slot, the live parameters
 * are saved with their cabinet names, and a bad file must send nothing. The form takes its model
 * from the controller's product type, so a controller is built or linked before anything else.
 */
#include "support/PresetLinkFixture.h"

#include "files/TwoInstancePreset.h"
#include "support/RecordingNotifier.h"

namespace
{
    using Rows = std::array<std::array<int, TwoInstanceForm::rowLength>, 2>;

    /** Both instances with every parameter set to a value the file carries, varied per instance. */
    Rows variedRows (int model)
    {
        Rows rows {};

        for (int i = 0; i < 2; ++i)
        {
            auto& p = rows[(size_t) i];

            // Values stay within 0 to 29, and the 7 keeps the rows apart so that swapped instances
            // show up: index 3 holds 9 in the first row and 16 in the second.
            for (int n = 0; n < TwoInstanceForm::parameterCount; ++n)
                p[(size_t) n] = (n * 3 + i * 7) % 30;

            p[7] = i == 0 ? 2 : 3;
            // Zero in both rows, because a trip through a file brings these two back as 0, as the
            // upload test further down also expects.
            p[8] = p[9] = 0;
            p[10] = i == 0 ? 0 : 7;
            p[13] = i;
            p[20] = i == 0 ? 3 : 1;
            // The scale of this index depends on the model: the reader cases below yield 0 to 20
            // on model 6, but a default of 95 on model 1.
            p[35] = model == 6 ? 15 : 100;
            p[36] = 120;
        }

        return rows;
    }

    // Holds one instance only, with ID 0, so cases built on it check the first row of the image.
    juce::String instanceDocument (const juce::String& header, const juce::String& instance)
    {
        return "<CVN>" + header + "<INSTANCES><INSTANCE ID=\"0\">" + instance + "</INSTANCE></INSTANCES></CVN>";
    }

    juce::String element (const juce::String& tag, int value)
    {
        return "<" + tag + " value=\"" + juce::String (value) + "\"/>";
    }

    class TwoInstancePresetTest : public PresetLinkFixture {};
}

TEST_F (TwoInstancePresetTest, WrittenFileReadsBackToEveryParameterOnBothModels)
{
    auto& c = buildController();

    for (int model : { 1, 6 })
    {
        // Neither writing nor reading is told the model, so this has to be set before both calls.
        c.mProductType = model;
        const auto rows = variedRows (model);
        auto xml = juce::parseXML (TwoInstanceForm::toXmlText (rows[0].data(), rows[1].data(), "CAB A", "CAB B"));
        ASSERT_NE (xml, nullptr);
        // The number in the file is not the product type itself: 6 is written as 7, while 1 stays
        // 1.
        EXPECT_EQ (getChildIntValue (*xml, "CVN_PRODUCT"), model == 6 ? 7 : 1);
        EXPECT_EQ (getChildIntValue (*xml, "CVN_VERSION"), 4);

        TwoInstanceForm::Image image;
        ASSERT_TRUE (TwoInstanceForm::read (*xml, image));

        for (int i = 0; i < 2; ++i)
            for (int p = 0; p < TwoInstanceForm::parameterCount; ++p)
                EXPECT_EQ (image.rows[(size_t) i][(size_t) p], rows[(size_t) i][(size_t) p]) << "model " << model << " instance " << i << " p " << p;

        EXPECT_EQ (image.cabinetNames[0], "CAB A");
        EXPECT_EQ (image.cabinetNames[1], "CAB B");
    }

    // For product type 3 the product element is left out altogether, not written with some other
    // number.
    c.mProductType = 3;
    const auto rows = variedRows (3);
    EXPECT_FALSE (TwoInstanceForm::toXmlText (rows[0].data(), rows[1].data(), {}, {}).contains ("CVN_PRODUCT"));
}

TEST_F (TwoInstancePresetTest, ReaderRules)
{
    auto& c = buildController();
    const auto v4 = element ("CVN_VERSION", 4);

    struct Case { const char* what; int model; juce::String header; juce::String instance; int p; int expected; };
    // Each case reads one document and checks index p of the first row. Without boost, the Orrel
    // gain is lowered by 95 and held within 0 to 20: 100 gives 5, 130 would give 35 but stops at
    // 20, and 90 would fall below zero and gives 0. The version changes the meaning of a stored
    // value: microphone 0 reads as 7 in version 6 but stays 0 in version 7.
    const Case cases[] = {
        { "value -1 takes the unit default", 1, v4, element ("CVN_AMP_GAIN", -1), 3, 10 },
        { "absent takes the unit default", 1, v4, "", 19, 66 },
        { "default by id: microphone", 1, v4, "", 10, 6 },
        { "default of 35 on the KR-404", 1, v4, "", 35, 95 },
        { "default of 35 on the Orrel", 6, v4, "", 35, 0 },
        { "EQ on without mode is off", 1, v4, element ("CVN_EQ_BYPASS", 1), 20, 0 },
        { "EQ on with mode 1", 1, v4, element ("CVN_EQ_BYPASS", 1) + element ("CVN_EQ_MODE", 1), 20, 2 },
        { "Orrel gain 100 without boost", 6, v4, element ("CVN_GAIN_VOL", 100), 35, 5 },
        { "Orrel gain 130 without boost", 6, v4, element ("CVN_GAIN_VOL", 130), 35, 20 },
        { "Orrel gain 90 without boost", 6, v4, element ("CVN_GAIN_VOL", 90), 35, 0 },
        { "v6 microphone 0", 1, element ("CVN_VERSION", 6), element ("CVN_MIC", 0), 10, 7 },
        { "v7 microphone 0", 1, element ("CVN_VERSION", 7), element ("CVN_MIC", 0), 10, 0 },
        { "simulation mode 9 leaves 0", 1, v4, element ("CVN_MODESIMU", 9), 7, 0 },
        { "v5 level through the table", 1, element ("CVN_VERSION", 5), element ("CVN_LEVEL_OUT_L", 76), 36, 89 },
        { "no version: oldest conversions", 1, "", element ("CVN_MIC", 1), 10, 0 },
    };

    for (const auto& k : cases)
    {
        c.mProductType = k.model;
        auto xml = juce::parseXML (instanceDocument (k.header, k.instance));
        // A new image for each case, so that no value left by an earlier document can satisfy the
        // check.
        TwoInstanceForm::Image image;
        ASSERT_TRUE (TwoInstanceForm::read (*xml, image)) << k.what;
        EXPECT_EQ (image.rows[0][(size_t) k.p], k.expected) << k.what;
    }

    c.mProductType = 1;
    TwoInstanceForm::Image image;
    // With an instance count of 1, the second row and its cabinet name are filled from the only
    // instance, so gain 21 and "ONE" must appear at index 1 too.
    auto single = juce::parseXML ("<CVN>" + element ("CVN_NB_INST", 1) + "<INSTANCES><INSTANCE ID=\"0\">"
                                  + element ("CVN_AMP_GAIN", 21) + "<CVN_NOM_MESURE value=\"ONE\"/></INSTANCE></INSTANCES></CVN>");
    ASSERT_TRUE (TwoInstanceForm::read (*single, image));
    EXPECT_EQ (image.rows[1][3], 21);
    EXPECT_EQ (image.cabinetNames[1], "ONE");

    auto noInstances = juce::parseXML ("<CVN>" + element ("CVN_VERSION", 4) + "</CVN>");
    EXPECT_FALSE (TwoInstanceForm::read (*noInstances, image));
}

TEST_F (TwoInstancePresetTest, SavedSlotUploadedToAnotherSlotLeavesItEqual)
{
    auto& unit = linkedUnit (SimUnitModel::Model::kr404, 1);
    ASSERT_TRUE (requestBlock (3));

    const auto file = dataDir.getFolder().getChildFile ("kr slot three long name.cvn");
    ASSERT_TRUE (savePresetToFile (file, true));
    unit.clearLog();
    ASSERT_TRUE (loadPresetFileToSlot (file, 7));
    // Of the expected reports only the last, { 2, 7, 1 }, has 1 in byte 3, so once it arrives the
    // whole sequence can be compared.
    ASSERT_TRUE (unit.waitForReport ([] (const ReportCodec::Report& r) { return r[1] == ReportCodec::Type::presetBlock && r[3] == 1; }, 2000));

    // Beginnings of the reports in the order they must be sent: the preset name, a cabinet name
    // for each instance, then a request for each instance's block. Comparison starts at byte 1,
    // and bytes after those listed are not checked.
    const std::vector<std::vector<int>> expected { { 3, 7, 'K', 'R', ' ' }, { 4, 15, 7, 0, 'C', 'A', 'B' },
                                                   { 4, 15, 7, 1, 'C', 'A', 'B' }, { 2, 7, 0 }, { 2, 7, 1 } };
    const auto sent = sentReports (unit, expected.size());
    ASSERT_EQ (sent.size(), expected.size()) << describe (sent);

    for (size_t i = 0; i < expected.size(); ++i)
        for (size_t k = 0; k < expected[i].size(); ++k)
            EXPECT_EQ ((int) sent[i][k + 1], expected[i][k]) << "report " << i << " byte " << k + 1;

    unit.withModel ([] (SimUnitModel& m)
    {
        // The name comes from the file's name, in capitals and cut short.
        EXPECT_EQ (m.presetNames[7], "KR SLOT THREE");
        EXPECT_EQ (m.presetCabinetNames[7], m.presetCabinetNames[3]);

        // The block is two rows of 39, so the remainder picks the same parameter in both: 8 and 9
        // are entries 8, 9, 47 and 48. They arrive as 0, while the cabinet itself travels by name,
        // as checked above.
        for (int k = 0; k < 78; ++k)
        {
            if (k % 39 == 8 || k % 39 == 9)
                EXPECT_EQ (m.presetBlocks[7][(size_t) k], 0) << k;
            else
                EXPECT_EQ (m.presetBlocks[7][(size_t) k], m.presetBlocks[3][(size_t) k]) << k;
        }
    });
    EXPECT_EQ (MainTraitement::getInstance()->mCurrentPresetFile, file);
}

TEST_F (TwoInstancePresetTest, MirrorSaveNamesTheCabinetsTheInstancesPlay)
{
    linkedUnit (SimUnitModel::Model::kr404, 1, [] (SimUnitModel& m) { m.parameters[93] = 5; });
    auto& c = *MainTraitement::getInstance();
    // Cabinet names can be looked up only after the unit has delivered its lists, so saving
    // earlier could give empty names.
    ASSERT_TRUE (eventually ([&] { return c.mCabinetListReceived.load() != 0 && c.mUserBankReceived[0].load() != 0; }, 5000));
    ASSERT_TRUE (krLinkAnswersIn (5));

    struct Case { int mode; int cabinet; int wave; const char* expected; };
    // The mode decides which index names the cabinet: mode 1 goes by cabinet, and mode 2 by wave,
    // so its cabinet 2 is ignored and wave 1 gives "USER 0-1". Wave 200 has no name and must give
    // an empty one.
    const Case cases[] = { { 1, 2, 0, "CAB 2" }, { 2, 2, 1, "USER 0-1" }, { 3, 60, 0, "" }, { 2, 0, 200, "" } };

    for (const auto& k : cases)
    {
        parameterTable.store (7, k.mode);
        parameterTable.store (8, k.cabinet);
        parameterTable.store (9, k.wave);
        const auto file = dataDir.getFolder().getChildFile ("mirror.cvn");
        ASSERT_TRUE (savePresetToFile (file, false));

        auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        auto* instanceA = xml->getChildByName ("INSTANCES")->getChildByName ("INSTANCE");
        EXPECT_EQ (instanceA->getChildByName ("CVN_NOM_MESURE")->getStringAttribute ("value"), k.expected) << k.mode;
        EXPECT_EQ (getChildIntValue (*instanceA, "CVN_AMP_GAIN"), getParameter (3, 0).value);
    }
}

TEST_F (TwoInstancePresetTest, UnreadableFileSendsNothing)
{
    auto& unit = linkedUnit (SimUnitModel::Model::kr404, 1);
    const auto file = dataDir.getFolder().getChildFile ("broken.cvn");
    ASSERT_TRUE (file.replaceWithText ("\x01\x02\x03 older form"));
    unit.clearLog();
    // Must exist before the load, so that it catches the message the failure raises.
    RecordingNotifier notifier;

    EXPECT_FALSE (loadPresetFileToSlot (file, 7));
    ASSERT_EQ (notifier.texts.size(), 1);
    EXPECT_EQ (notifier.texts[0], "Cannot read file: " + file.getFullPathName());
    EXPECT_EQ (notifier.titles[0], "Preset");
    EXPECT_FALSE (loadPresetFileToSlot (dataDir.getFolder().getChildFile ("missing.cvn"), 7));
    // Leaves time for a report sent by mistake to reach the log before it is searched.
    // Acknowledgements are allowed there, since the link stays up.
    juce::Thread::sleep (30);

    for (const auto& r : unit.receivedReports())
        EXPECT_EQ (r[1], ReportCodec::Type::acknowledgement);

    EXPECT_NE (MainTraitement::getInstance()->mCurrentPresetFile, file);
}
