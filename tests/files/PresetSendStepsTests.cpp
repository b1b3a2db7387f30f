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

    // The cable goes just before the name: the writer takes it, its write fails, and the writer
    // goes back to waiting for the unit.
    unit.vanish();
    writer->queuePresetName (workingSlot, "LOST", nameLength);
    ASSERT_TRUE (eventually ([&] { return ! writer->isPresetNamePending() && ! writer->connected.load(); }));

    // The next step's request is left to the writer, which no longer sends anything.
    LogCapture log;
    const uint8_t save[] = { ReportCodec::Command::presetSaved, 4 };
    writer->sendMessage ((int) sizeof (save), save);
    EXPECT_FALSE (PresetSendSteps::waitTaken (*writer, save[0], 0, sender));
    EXPECT_TRUE (log.contains ("Unit gone: the link to the unit went down")) << log.lines().joinIntoString ("\n");
    EXPECT_FALSE (log.contains ("did not take")) << log.lines().joinIntoString ("\n");
}
