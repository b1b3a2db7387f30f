// The steps that send a preset to a linked unit when the unit goes between them.
#include "support/LogCapture.h"
#include "support/PresetLinkFixture.h"

#include "files/PresetSendSteps.h"

namespace
{
    class PresetSendStepsTest : public PresetLinkFixture
    {
    };
}

TEST_F (PresetSendStepsTest, AStepAfterTheUnitWentGivesUpWithoutWaitingOutItsTimeOut)
{
    constexpr int workingSlot = 128;
    constexpr int nameLength = 32;
    constexpr const char* sender = "Unit gone";
    auto& unit = linkedUnit (SimUnitModel::Model::vanta, 3);
    auto* writer = PresetSendSteps::connectedWriter (sender);
    ASSERT_NE (writer, nullptr);

    // The cable goes just before the name (the reader has met the end of the link): the writer
    // meets it with the name, or with what it sent just before, and goes back to waiting for
    // the unit.
    unit.vanish();
    ASSERT_TRUE (eventually ([] { return ! findUsbReadThread()->connected.load(); }));
    writer->queuePresetName (workingSlot, "LOST", nameLength);
    ASSERT_TRUE (eventually ([&] { return ! writer->connected.load() && ! writer->linkDown.load(); }));

    // The next step's request is left to the writer, which no longer sends anything.
    LogCapture log;
    const uint8_t save[] = { ReportCodec::Command::presetSaved, 4 };
    writer->sendMessage ((int) sizeof (save), save);
    EXPECT_FALSE (PresetSendSteps::waitTaken (*writer, save[0], 0, sender));
    EXPECT_TRUE (log.contains ("Unit gone: the link to the unit went down")) << log.lines().joinIntoString ("\n");
    EXPECT_FALSE (log.contains ("did not take")) << log.lines().joinIntoString ("\n");
}
