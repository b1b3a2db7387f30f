/*
 * Sends user impulse files through the controller to simulated units and checks what arrives. A
 * recording is written to the test's data folder, one of the controller's write calls prepares and
 * queues it, and the write thread carries it over the link. The outcome is read either from the
 * image that landed in the unit's model or from the raw reports the unit logged. The unit's log is
 * cleared once the link is up, so that link traffic is not mistaken for the transfer. Refused
 * files and a missing link are checked to fail with a reason.
 */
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
    // The productType column also picks the write call: type 1 goes through the KR form, the other
    // row through the general one.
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

        // An ASSERT inside this lambda leaves only the lambda, so the header check after it still
        // runs when the image is wrong.
        unit.withModel ([&] (SimUnitModel& m)
        {
            ASSERT_EQ (m.landedCount, 1);
            EXPECT_EQ (m.landed.bytes.size(), c.size);
            EXPECT_EQ (m.landed.kind, 6);
            EXPECT_EQ (m.landed.destinationA, c.destinationA);
            EXPECT_EQ (m.landed.destinationB, c.destinationB);
            const std::string name ("Spike");
            // The search covers the first 95 bytes, and std::search returns the end of that range
            // when the name is not found, hence the comparison with begin + 95.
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

        // The controller goes before the units it is linked to, and the next case then starts with
        // neither.
        destroyController();
        units.clear();
    }
}

TEST_F (UserImpulseSendTest, ARefusedFileSendsNothing)
{
    auto& unit = linkedUnpacedUnit (SimUnitModel::Model::kr404, 1);
    const auto file = dataDir.getFolder().getChildFile ("empty.wav");
    // The file exists and has the right extension, so the refusal has to come from its content.
    file.replaceWithText ("not a recording");
    unit.clearLog();

    const auto result = MainTraitement::getInstance()->writeUserImpulseKR (6, file, 1, 7, "Empty", false);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("empty.wav"));

    // Drives the write thread by hand, so that a transfer queued despite the refusal would have a
    // chance to show in the unit's log.
    for (int i = 0; i < 20; ++i)
        findUsbWriteThread()->runPass();

    for (const auto& r : unit.receivedReports())
        EXPECT_NE (r[1], 0x6E);
}

TEST_F (UserImpulseSendTest, TheOtherFormsReachTheWriterWithTheirSizesAndDestinations)
{
    auto& unit = linkedUnpacedUnit (SimUnitModel::Model::vanta, 3);
    auto& controller = *MainTraitement::getInstance();
    const auto file = writeSpike (dataDir.getFolder());

    using Write = juce::Result (MainTraitement::*) (int, const juce::File&, int, int, const juce::String&, bool);
    // The member pointer lets both write calls share one loop, which works because their
    // signatures are identical.
    struct Case { const char* what; Write write; bool direct; int size; int destinationB; };
    // Both rows pass destination B as 1 in the call below. The direct write must reach the unit
    // with 106 instead, while the stored one keeps 1.
    const Case cases[] = {
        { "samples without block sums", &MainTraitement::writeUserImpulseRecording, false, 2783, 1 },
        { "time-form block, played at once", &MainTraitement::writeUserImpulseTimeBlock, true, 6166, 106 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        unit.clearLog();
        const auto result = (controller.*c.write) (6, file, 2, 1, "Spike", c.direct);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        finishTransfer (5000);

        // The unit reads the request from the transfer's first header report.
        bool seen = false;

        for (const auto& r : unit.receivedReports())
        {
            if (r[1] != ReportCodec::Type::transferHeader)
                continue;

            const auto header = ReportCodec::decodeTransferHeader (r, 3);

            // A transfer may have several header reports. Those marked as continuations are passed
            // over, and the request is checked on the one that opens the transfer.
            if (! header.continuation)
            {
                seen = true;
                EXPECT_EQ (header.request.kind, 6);
                EXPECT_EQ (header.request.size, c.size);
                EXPECT_EQ (header.request.destinationA, 2);
                EXPECT_EQ (header.request.destinationB, c.destinationB);
            }
        }

        EXPECT_TRUE (seen);
    }

    // Without a link nothing is sent and the reason says so.
    destroyController();
    units.clear();
    auto& alone = buildController();
    // This file was never created, so only failure is asked for. The recording in the next call
    // does exist, so its message has to come from the missing link.
    EXPECT_TRUE (alone.writeUserImpulseKur (6, dataDir.getFolder().getChildFile ("none.kur"), 2, 1, "None", false).failed());
    const auto unsent = alone.writeUserImpulseRecording (6, file, 2, 1, "Spike", false);
    EXPECT_TRUE (unsent.failed());
    EXPECT_TRUE (unsent.getErrorMessage().contains ("not ready"));
}
