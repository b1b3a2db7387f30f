#include "LinkFixture.h"

#include "support/TestImpulseFiles.h"

#include <algorithm>

namespace
{
    juce::File writeSpike (const juce::File& folder)
    {
        return TestImpulseFiles::writeRecording (folder.getChildFile ("spike.wav"));
    }

    class UserImpulseSendTest : public LinkFixture {};
}

TEST_F (UserImpulseSendTest, ARecordingLandsInTheUserBankOfEitherFamily)
{
    struct Case { const char* label; SimUnitModel::Model model; int productType; int destinationA; int destinationB; size_t size; };
    const Case cases[] = {
        { "KR-404", SimUnitModel::Model::kr404, 1, 1, 7, 16235 },
        { "Vanta", SimUnitModel::Model::vanta, 3, 2, 1, 2787 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto& unit = linkedUnpacedUnit (c.model, c.productType);
        const auto file = writeSpike (dataDir.getFolder());
        unit.clearLog();

        auto& controller = *MainTraitement::getInstance();
        const auto result = c.productType == 1 ? controller.writeUserImpulseKR (6, file, c.destinationA, c.destinationB, "Spike", false)
                                               : controller.writeUserImpulse (6, file, c.destinationA, c.destinationB, "Spike", false);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        ASSERT_EQ (finishTransfer(), USBThread::TransferEnd::closed);

        unit.withModel ([&] (SimUnitModel& m)
        {
            ASSERT_EQ (m.landedCount, 1);
            EXPECT_EQ (m.landed.bytes.size(), c.size);
            EXPECT_EQ (m.landed.kind, 6);
            EXPECT_EQ (m.landed.destinationA, c.destinationA);
            EXPECT_EQ (m.landed.destinationB, c.destinationB);
            const std::string name ("Spike");
            EXPECT_NE (std::search (m.landed.bytes.begin(), m.landed.bytes.begin() + 95, name.begin(), name.end()),
                       m.landed.bytes.begin() + 95) << "the name in the image's header";
        });

        if (c.productType == 1)
        {
            // The header report names the kind, the size and both destinations.
            const uint8_t header[] = { 0x00, 0x6E, 0x00, 0x06, 0x00, 0x00, 0x3F, 0x6B, 0x01, 0x07 };
            bool seen = false;

            for (const auto& r : unit.receivedReports())
                seen = seen || std::equal (std::begin (header), std::end (header), r.begin());

            EXPECT_TRUE (seen);
        }

        destroyController();
        units.clear();
    }
}

TEST_F (UserImpulseSendTest, ARefusedFileSendsNothing)
{
    auto& unit = linkedUnpacedUnit (SimUnitModel::Model::kr404, 1);
    const auto file = dataDir.getFolder().getChildFile ("empty.wav");
    file.replaceWithText ("not a recording");
    unit.clearLog();

    const auto result = MainTraitement::getInstance()->writeUserImpulseKR (6, file, 1, 7, "Empty", false);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("empty.wav"));

    for (int i = 0; i < 20; ++i)
        findUsbWriteThread()->runPass();

    for (const auto& r : unit.receivedReports())
        EXPECT_NE (r[1], 0x6E);
}
