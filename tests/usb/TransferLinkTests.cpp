/*
 * Runs whole transfers between the controller and a simulated unit, and checks what the unit holds
 * afterwards. linkedUnit builds and links both and lets the handshake pass, send starts a transfer
 * and returns its id, and runTransfer drives the writer until TransferEvents holds an end for that
 * id. The tests reach the unit's model through withModel, to plant a fault beforehand and to read
 * what landed. Messages for the user come later, through publishTransferEnds or the watchdog, and
 * land in a recording notifier. Landing, refusal and interruption each have their own tests.
 */
#include "support/RunUntil.h"
#include "LinkFixture.h"
#include "TransferImages.h"

#include "device/FirmwarePackages.h"
#include "device/Notifier.h"
#include "usb/MirrorAccess.h"
#include "usb/TransferEvents.h"

#include <functional>

namespace
{
    using Model = SimUnitModel::Model;
    using End = USBThread::TransferEnd;
    using Fault = SimUnitModel::TransferFault::Kind;

    class RecordingNotifier final : public Notifier
    {
    public:
        void showMessage (const juce::String& title, const juce::String& text) override { messages.add (title + ": " + text); }
        std::optional<juce::File> chooseFolder (const juce::String&, const juce::File&, const juce::String&) override { return std::nullopt; }
        juce::StringArray messages;
    };

    class TransferLinkTest : public LinkFixture
    {
    protected:
        void SetUp() override
        {
            LinkFixture::SetUp();
            TransferEvents::clear();
            setNotifier (&notifier);
        }

        void TearDown() override
        {
            // The notifier is a member of this fixture, so the pointer handed out in SetUp is
            // taken back before the member is destroyed.
            setNotifier (nullptr);
            LinkFixture::TearDown();
        }

        // linkMode 2 is the normal mode and 1 the update mode, in which the unit takes firmware
        // only. The reference points to a unit held by the fixture and ends with units.clear().
        SimUnitServer& linkedUnit (Model model, int productType, int linkMode = 2)
        {
            auto& controller = buildController();
            auto& unit = addUnit (settingsFor (model, linkMode));
            unit.setFramePeriodMicroseconds (0);
            // EXPECT and not ASSERT: GoogleTest's ASSERT macros return without a value, which a
            // function with a result cannot do.
            EXPECT_TRUE (link (controller, unit, productType));
            // The handshake and the lists first, so that only the transfer is left.
            for (int i = 0; i < 50; ++i)
            {
                pass();
                juce::Thread::sleep (2);
            }

            return unit;
        }

        /** Passes until the transfer has ended; its end (none on time-out). */
        static End runTransfer (int id, int timeoutMs = 60000)
        {
            const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (juce::Time::getMillisecondCounter() < until)
            {
                if (auto ended = TransferEvents::find (id))
                    return ended->end;

                if (auto* writer = findUsbWriteThread())
                    writer->runPass();

                // With no step waiting for its acknowledgement there may be more to send, so the
                // next pass follows at once; otherwise the yield gives the other threads a chance
                // to bring the answer.
                if (! findUsbWriteThread()->transferWaiting.load())
                    continue;

                juce::Thread::yield();
            }

            return End::none;
        }

        static int send (const std::vector<uint8_t>& image, int kind, int a, int b, const juce::String& name)
        {
            auto* writer = findUsbWriteThread();
            EXPECT_TRUE (writer->startTransfer (kind, image.data(), (int) image.size(), a, b, name));
            return writer->getLastTransferId();
        }

        RecordingNotifier notifier;
    };

    /** An image of one kind sent to a unit of one model, and where it goes. */
    struct SentImage
    {
        const char* label;
        Model model;
        int productType;
        int kind;
        int size;
        // For kind 5, destination A 0 means the cabinet slot numbered by B. For kind 6, A from 1
        // to 4 is a bank and B the slot in it. The other values in the landing table are for
        // listening.
        int destinationA;
        int destinationB;
    };

    // Has to stay an aggregate: the rows below fill the base's members first and then this one, in
    // a single flat list. A constructor here or in the base would break the tables.
    struct LandingCase : SentImage
    {
        int auditionParameter; // KR-404 family: parameter 7 reported after an audition, else -1
    };

    void PrintTo (const LandingCase& c, std::ostream* os) { *os << c.label; }

    const LandingCase landingCases[] = {
        { "VantaCabinetIntoSlot", Model::vanta, 3, 5, 191704, 0, 3, -1 },
        { "VantaCabinetAudition", Model::vanta, 3, 5, 12184, 6, 0, -1 },
        { "DXRPreview", Model::dxr, 4, 5, 12184, 7, 0, -1 },
        { "VantaUserImpulseIntoBank", Model::vanta, 3, 6, 2787, 2, 1, -1 },
        { "KR404CabinetIntoSlot", Model::kr404, 1, 5, 1148376, 0, 2, -1 },
        { "KR404Audition", Model::kr404, 1, 5, 71976, 6, 105, 4 },
        { "OrrelUserImpulseAudition", Model::orrel, 6, 6, 16235, 5, 106, 5 },
        { "OrrelUserImpulseIntoBank", Model::orrel, 6, 6, 16235, 4, 0, -1 },
    };

    class TransferLandingTest : public TransferLinkTest, public ::testing::WithParamInterface<LandingCase> {};

    // Every kind but 5 gets the user impulse form, including the firmware refusal case. Its 619
    // bytes are shorter than one 2692-byte block, so that image has header and data sums but no
    // block sums.
    std::vector<uint8_t> imageFor (int kind, int size, const std::string& name)
    {
        return kind == 5 ? TransferImages::cabinet ((size_t) size, name) : TransferImages::userImpulse ((size_t) size, name);
    }
}

TEST_P (TransferLandingTest, ImageLandsByteForByteAndTheUnitClosesIt)
{
    const auto& c = GetParam();
    auto& unit = linkedUnit (c.model, c.productType);
    const auto image = imageFor (c.kind, c.size, "LANDED");
    auto* controller = MainTraitement::getInstance();

    const int id = send (image, c.kind, c.destinationA, c.destinationB, "LANDED");
    ASSERT_EQ (runTransfer (id), End::closed);
    EXPECT_FLOAT_EQ (findUsbWriteThread()->getProgress(), 1.0f);
    EXPECT_FALSE (findUsbWriteThread()->isTransferBusy());

    unit.withModel ([&] (SimUnitModel& m)
    {
        EXPECT_EQ (m.landedCount, 1);
        EXPECT_TRUE (m.landed.bytes == image) << "the image differs from what was sent";
        EXPECT_EQ (m.endReports, 1);

        if (c.kind == 5 && c.destinationA == 0)
        {
            // A record is one mark byte, 1 for a slot in use, followed by the image's header, so
            // the 216 header bytes are compared from position 1.
            const auto& record = m.cabinetSlots[(size_t) c.destinationB];
            EXPECT_EQ (record[0], 1);
            EXPECT_TRUE (std::equal (image.begin(), image.begin() + 216, record.begin() + 1));
        }
        else if (c.kind == 6 && c.destinationA >= 1 && c.destinationA <= 4)
        {
            // Banks count from 1 and slots from 0: destination A 2 with B 1 is the second slot of
            // the second bank.
            const auto& record = m.userSlots[(size_t) (c.destinationA - 1)][(size_t) c.destinationB];
            EXPECT_TRUE (std::equal (image.begin(), image.begin() + 95, record.begin() + 1));
        }
        else
        {
            EXPECT_EQ (m.auditionName, "LANDED");
        }
    });

    if (c.auditionParameter >= 0)
    {
        // The parameter's report is separate from the close and may come after it, so the value is
        // waited for.
        EXPECT_TRUE (eventually ([&] { return MirrorAccess::value (7) == c.auditionParameter; }));
    }

    controller->publishTransferEnds();
    EXPECT_TRUE (notifier.messages.isEmpty()) << notifier.messages.joinIntoString ("\n");
}

INSTANTIATE_TEST_SUITE_P (Forms, TransferLandingTest, ::testing::ValuesIn (landingCases),
                          [] (const auto& info) { return std::string (info.param.label); });

namespace
{
    struct RefusalCase
    {
        const char* label;
        int kind;
        int size;
        int destinationA;
        int destinationB;
        std::function<void (std::vector<uint8_t>&, SimUnitModel&)> prepare;
        const char* named; // how the message names the item and its place
    };

    void PrintTo (const RefusalCase& c, std::ostream* os) { *os << c.label; }

    // The flipped bits hit different sums. Byte 5000 is a sample in the second section, so its
    // data no longer matches; 95 + 2690 lies in the last four bytes of the only 2692-byte section,
    // in its stored sums; 215 is the header's own sum. Messages count slots from 1, so destination
    // B 3 reads as slot 4, while bank numbers go through unchanged.
    const RefusalCase refusalCases[] = {
        { "WrongDataSum", 5, 191704, 0, 3, [] (auto& image, auto&) { image[5000] ^= 1; }, "cabinet \"LANDED\" for slot 4" },
        { "WrongSectionSum", 6, 2787, 1, 0, [] (auto& image, auto&) { image[95 + 2690] ^= 1; }, "user impulse \"LANDED\" for bank 1, slot 1" },
        { "WrongHeaderSum", 5, 12184, 6, 0, [] (auto& image, auto&) { image[215] ^= 1; }, "cabinet \"LANDED\" for listening" },
        { "AuditionFormIntoSlot", 5, 12184, 0, 3, [] (auto&, auto&) {}, "for slot 4" },
        { "UnknownDestination", 5, 12184, 9, 0, [] (auto&, auto&) {}, "cabinet" },
        { "FullCabinetList", 5, 191704, 0, 3, [] (auto&, auto& m) { for (auto& r : m.cabinetSlots) r[0] = 1; }, "for slot 4" },
        { "RefusedAtHeader", 6, 2787, 5, 0, [] (auto&, auto& m) { m.transferFault = { Fault::refuseHeader, 0 }; }, "for listening" },
        { "RefusedAtPiece", 5, 191704, 0, 0, [] (auto&, auto& m) { m.transferFault = { Fault::refuseAtPiece, 20 }; }, "for slot 1" },
        { "FirmwareOutsideUpdateMode", 4, 19 + 600, 0, 0, [] (auto&, auto&) {}, "update mode" },
    };

    class TransferRefusalTest : public TransferLinkTest, public ::testing::WithParamInterface<RefusalCase> {};
}

TEST_P (TransferRefusalTest, UnitRefusesAndNothingLands)
{
    const auto& c = GetParam();
    auto& unit = linkedUnit (Model::vanta, 3);
    auto image = imageFor (c.kind, c.size, "LANDED");
    std::vector<uint8_t> slotsBefore;
    // The snapshot follows prepare, so the full-list case compares against the slots as already
    // marked, not as they were after linking.
    unit.withModel ([&] (SimUnitModel& m)
    {
        c.prepare (image, m);
        slotsBefore.assign (m.cabinetSlots[3].begin(), m.cabinetSlots[3].end());
    });

    const int id = send (image, c.kind, c.destinationA, c.destinationB, "LANDED");
    ASSERT_EQ (runTransfer (id), End::refused);
    EXPECT_FALSE (findUsbWriteThread()->isTransferBusy());

    unit.withModel ([&] (SimUnitModel& m)
    {
        EXPECT_EQ (m.landedCount, 0);
        EXPECT_TRUE (std::equal (slotsBefore.begin(), slotsBefore.end(), m.cabinetSlots[3].begin()));
    });

    // Told once, naming what was refused and where it was going.
    auto* controller = MainTraitement::getInstance();
    // The second call must find nothing left to tell, so that one refusal gives one message.
    controller->publishTransferEnds();
    controller->publishTransferEnds();
    ASSERT_EQ (notifier.messages.size(), 1) << notifier.messages.joinIntoString ("\n");
    EXPECT_TRUE (notifier.messages[0].contains (c.named)) << notifier.messages[0];
}

INSTANTIATE_TEST_SUITE_P (Refusals, TransferRefusalTest, ::testing::ValuesIn (refusalCases),
                          [] (const auto& info) { return std::string (info.param.label); });

TEST_F (TransferLinkTest, KR404StreamPausesWhenTheUnitIsBusyAndEndsOnce)
{
    // Built by hand because linkedUnit has no parameter for the busy settings. The 71,760 data
    // bytes make 1,196 pieces, so a pause every 100 pieces comes up many times in the stream.
    auto settings = settingsFor (Model::kr404);
    settings.busyEveryPieces = 100;
    settings.busyPauseMs = 3;
    auto& controller = buildController();
    auto& unit = addUnit (settings);
    unit.setFramePeriodMicroseconds (0);
    ASSERT_TRUE (link (controller, unit, 1));

    const auto image = TransferImages::cabinet (71976, "BUSY");
    const int id = send (image, 5, 6, 105, "BUSY");
    ASSERT_EQ (runTransfer (id), End::closed);

    unit.withModel ([&] (SimUnitModel& m)
    {
        EXPECT_TRUE (m.landed.bytes == image);
        EXPECT_EQ (m.endReports, 1);
    });
}

namespace
{
    struct VanishingCase : SentImage
    {
        const char* named; // how the message names the item and its place
    };

    const VanishingCase vanishingCases[] = {
        { "VantaCabinet", Model::vanta, 3, 5, 191704, 0, 5, "cabinet \"HALF\" for slot 6" },
        { "KR404Cabinet", Model::kr404, 1, 5, 1148376, 0, 2, "cabinet \"HALF\" for slot 3" },
        { "KR404UserImpulse", Model::kr404, 1, 6, 16235, 4, 0, "user impulse \"HALF\" for bank 4, slot 1" },
    };

    /** The slot the image was meant for, as the unit holds it. */
    std::vector<uint8_t> targetSlot (const VanishingCase& c, SimUnitModel& m)
    {
        // Returns a copy, so the state before the transfer can be compared with the one after it.
        // Kind 6 needs a destination A of at least 1, since A - 1 is the bank's index.
        if (c.kind == 5)
            return { m.cabinetSlots[(size_t) c.destinationB].begin(), m.cabinetSlots[(size_t) c.destinationB].end() };

        const auto& record = m.userSlots[(size_t) (c.destinationA - 1)][(size_t) c.destinationB];
        return { record.begin(), record.end() };
    }
}

TEST_F (TransferLinkTest, VanishingUnitLeavesNoHalfImageAndIsLinkedAgain)
{
    for (const auto& c : vanishingCases)
    {
        SCOPED_TRACE (c.label);
        TransferEvents::clear();
        notifier.messages.clear();
        auto& unit = linkedUnit (c.model, c.productType);
        auto& controller = *MainTraitement::getInstance();
        // Even the smallest case has 16,140 data bytes, or 269 pieces, so vanishing at piece 100
        // cuts each transfer partway through.
        unit.withModel ([] (SimUnitModel& m) { m.transferFault = { Fault::vanishAtPiece, 100 }; });
        std::vector<uint8_t> slotBefore;
        unit.withModel ([&] (SimUnitModel& m) { slotBefore = targetSlot (c, m); });

        const auto image = imageFor (c.kind, c.size, "HALF");
        const int id = send (image, c.kind, c.destinationA, c.destinationB, "HALF");
        // Taken when the transfer starts, before the unit goes, so the limits below include the
        // time up to the loss. Elapsed time is an unsigned difference, which stays right when the
        // counter wraps.
        const auto vanishedBy = juce::Time::getMillisecondCounter();

        // The watchdog ticks as it would every 500 ms.
        End end = End::none;

        while (end == End::none && juce::Time::getMillisecondCounter() - vanishedBy < 8000)
        {
            // The writer is looked up for each pass because the controller may drop it during
            // recovery; a missing one just skips the pass.
            for (int i = 0; i < 50; ++i)
                if (auto* writer = findUsbWriteThread())
                    writer->runPass();

            controller.timerCallback (MainTraitement::watchdogTimerId);
            controller.timerCallback (MainTraitement::linkStepTimerId);

            if (auto ended = TransferEvents::find (id))
                end = ended->end;
        }

        EXPECT_EQ (end, End::interrupted);
        ASSERT_TRUE (unit.reappear());

        const bool relinked = eventually ([&]
        {
            controller.timerCallback (MainTraitement::watchdogTimerId);
            controller.timerCallback (MainTraitement::linkStepTimerId);
            auto* reader = findUsbReadThread();
            auto* writer = findUsbWriteThread();
            return reader != nullptr && writer != nullptr && reader->connected && writer->connected;
        }, 8000);

        EXPECT_TRUE (relinked);
        // The whole way from the start to the new link has 9 s, though the two waits could
        // together take 16 s.
        EXPECT_LT (juce::Time::getMillisecondCounter() - vanishedBy, 9000u);

        unit.withModel ([&] (SimUnitModel& m)
        {
            EXPECT_EQ (m.landedCount, 0);
            EXPECT_TRUE (targetSlot (c, m) == slotBefore) << "no half image in the slot";
        });

        // The watchdog posts the message: it opens after the tick, not inside it (a message
        // window runs a loop of its own, and every later tick would run inside it).
        EXPECT_TRUE (notifier.messages.isEmpty()) << "shown inside the watchdog's tick";
        ASSERT_TRUE (runUntil ([&] { return ! notifier.messages.isEmpty(); }, 2000));
        EXPECT_TRUE (notifier.messages.joinIntoString ("\n").contains (c.named)) << notifier.messages.joinIntoString ("\n");
        // The controller goes before the unit it is linked to; the next case builds a fresh pair.
        destroyController();
        units.clear();
    }
}

TEST_F (TransferLinkTest, SilenceMidTransferEndsItInEitherLinkMode)
{
    for (const int linkMode : { 2, 1 })
    {
        SCOPED_TRACE (linkMode);
        TransferEvents::clear();
        auto& unit = linkedUnit (Model::vanta, 3, linkMode);
        findUsbWriteThread()->setTransferTimingForTests (300, 1000);
        // Both images have far more than five pieces, 100 in the package, so the silence falls
        // before the end report and the step limit ends the transfer, not the close wait.
        unit.withModel ([] (SimUnitModel& m) { m.transferFault = { Fault::silentAtPiece, 5 }; });

        // Update mode takes only firmware; normal mode a cabinet.
        std::vector<uint8_t> package (19 + 6000, 0x11);
        const auto cabinet = TransferImages::cabinet (191704, "QUIET");
        const int id = linkMode == 1 ? send (package, 4, 0, 0, "pkg") : send (cabinet, 5, 0, 1, "QUIET");
        MainTraitement::getInstance()->mReconnectRequested = 0;

        EXPECT_EQ (runTransfer (id, 5000), End::interrupted);
        EXPECT_EQ (MainTraitement::getInstance()->mReconnectRequested.load(), 1);
        EXPECT_FALSE (findUsbWriteThread()->isTransferBusy());
        destroyController();
        units.clear();
    }
}

TEST_F (TransferLinkTest, VantaPackageInstallsItsVersionWithTheUnitsProgress)
{
    auto& unit = linkedUnit (Model::vanta, 3, 1);
    const std::vector<uint8_t> image (3000, 0x5A);
    const auto block = FirmwarePackages::makePackage (3, { 3, 30 }, image.data(), image.size());
    const std::vector<uint8_t> package (block.begin(), block.end());

    const int id = send (package, 4, 0, 0, "Corvane_Vanta_v3_30");
    ASSERT_EQ (runTransfer (id), End::closed);
    // This is the reader's progress, which comes from the unit, not the writer's, which counts
    // acknowledged pieces. It may arrive after the close, hence the wait.
    EXPECT_TRUE (eventually ([] { return findUsbReadThread()->getProgress() == 1.0f; }));

    unit.withModel ([&] (SimUnitModel& m)
    {
        EXPECT_TRUE (m.landed.bytes == package);
        EXPECT_EQ (m.getSettings().firmwareMajor, 3);
        EXPECT_EQ (m.getSettings().firmwareMinor, 30);
    });
}

TEST_F (TransferLinkTest, OrrelTwoImagesInstallTheNamedVersion)
{
    auto& unit = linkedUnit (Model::orrel, 6, 1);
    const std::vector<uint8_t> first (600, 0x21), second (630, 0x42);

    // The first image has closed before the second starts. Both are plain filler, so the 3 and 40
    // checked below can only come from the name.
    const int a = send (first, 1, 0, 0, "Corvane_Orrel_v3_40");
    ASSERT_EQ (runTransfer (a), End::closed);
    EXPECT_FLOAT_EQ (findUsbWriteThread()->getProgress(), 1.0f);

    const int b = send (second, 2, 0, 0, "Corvane_Orrel_v3_40");
    ASSERT_EQ (runTransfer (b), End::closed);

    unit.withModel ([&] (SimUnitModel& m)
    {
        // The model keeps the latest image here, so the count is what shows that the first one
        // arrived too.
        EXPECT_TRUE (m.landed.bytes == second);
        EXPECT_EQ (m.landedCount, 2);
        EXPECT_EQ (m.getSettings().firmwareMajor, 3);
        EXPECT_EQ (m.getSettings().firmwareMinor, 40);
    });
}
