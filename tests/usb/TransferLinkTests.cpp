#include "LinkFixture.h"
#include "TransferImages.h"

#include "device/Notifier.h"
#include "usb/MirrorAccess.h"
#include "usb/TransferEvents.h"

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
            setNotifier (nullptr);
            LinkFixture::TearDown();
        }

        SimUnitServer& linkedUnit (Model model, int productType, int linkMode = 2)
        {
            auto& controller = buildController();
            auto& unit = addUnit (settingsFor (model, linkMode));
            unit.setFramePeriodMicroseconds (0);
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

    struct LandingCase
    {
        const char* label;
        Model model;
        int productType;
        int kind;
        int size;
        int destinationA;
        int destinationB;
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
            const auto& record = m.cabinetSlots[(size_t) c.destinationB];
            EXPECT_EQ (record[0], 1);
            EXPECT_TRUE (std::equal (image.begin(), image.begin() + 216, record.begin() + 1));
        }
        else if (c.kind == 6 && c.destinationA >= 1 && c.destinationA <= 4)
        {
            const auto& record = m.userSlots[(size_t) (c.destinationA - 1)][(size_t) c.destinationB];
            EXPECT_TRUE (std::equal (image.begin(), image.begin() + 95, record.begin() + 1));
        }
        else
        {
            EXPECT_EQ (m.auditionName, "LANDED");
        }
    });

    if (c.auditionParameter >= 0)
        EXPECT_TRUE (eventually ([&] { return MirrorAccess::value (7) == c.auditionParameter; }));

    controller->publishTransferEnds();
    EXPECT_TRUE (notifier.messages.isEmpty()) << notifier.messages.joinIntoString ("\n");
}

INSTANTIATE_TEST_SUITE_P (Forms, TransferLandingTest, ::testing::ValuesIn (landingCases),
                          [] (const auto& info) { return std::string (info.param.label); });
