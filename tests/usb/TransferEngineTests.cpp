/*
 * Drives the transfer steps of USBThread one pass at a time, without a unit. Reports a pass would
 * write land in a list, the test answers each step itself, and the next pass goes on from there.
 * The path is openAs, startTransfer, then runPass and acknowledge in turn until the end report;
 * endTransfer then plays the unit's close or refusal. The cases pin the byte layout, the progress
 * values, and what a second request, a silent step, a missing close or a busy unit does.
 */
#include "support/ControllerFixture.h"

#include "usb/TransferEvents.h"
#include "usb/USBThread.h"

#include <functional>
#include <numeric>
#include <vector>

namespace
{
    using ReportCodec::Report;

    /** A writer whose reports land in a list; the test plays the unit's acknowledgements. */
    class RecordingWriter final : public USBThread
    {
    public:
        ~RecordingWriter() override { stopThread (100); }
        // Nothing loops in the background; a pass happens when a test calls runPass, which keeps
        // the order of reports and acknowledgements fixed.
        void run() override {}
        void open (int productType) { beginLink (productType); }

        /** What the reader does with event 112. */
        void acknowledge()
        {
            // The exchange reads and clears the waiting mark in one step, so a second
            // acknowledgement for the same step, or one with no step waiting, does not release
            // another send.
            if (transferWaiting.exchange (false))
                transferSendNext = true;
        }

        std::vector<Report> sent;

    protected:
        bool writeReport (const Report& report) override
        {
            sent.push_back (report);

            // The hook runs after the report is stored, so it can change the controller's state in
            // the middle of a pass, between one report and the next.
            if (afterWrite)
                afterWrite (report);

            return true;
        }

    public:
        std::function<void (const Report&)> afterWrite;
    };

    class TransferEngineTest : public ControllerFixture
    {
    protected:
        void SetUp() override
        {
            buildController();
            TransferEvents::clear();
        }

        void openAs (int productType)
        {
            // Product type and serial are in place before the link begins, since the handshake
            // pass follows at once. Its reports are cleared so that the list holds only what the
            // test causes.
            MainTraitement::getInstance()->mProductType = productType;
            MainTraitement::getInstance()->setSerial ("0112345");
            writer.open (productType);
            writer.runPass(); // the handshake
            writer.sent.clear();
        }

        /** Passes with an acknowledgement after every step, until the end report has gone. */
        std::vector<Report> runToEnd (std::vector<float>* progressAtPass = nullptr)
        {
            std::vector<Report> transfer;

            // The limit makes a stalled transfer return what it has sent so far instead of looping
            // for ever.
            for (int pass = 0; pass < 10000; ++pass)
            {
                writer.sent.clear();
                writer.runPass();

                for (const auto& r : writer.sent)
                    if (r[1] >= ReportCodec::Type::transferHeader && r[1] <= ReportCodec::Type::transferEnd)
                        transfer.push_back (r);

                // Read after the pass and before its acknowledgement, so a piece just sent is not
                // counted yet.
                if (progressAtPass != nullptr)
                    progressAtPass->push_back (writer.getProgress());

                // Leaves before acknowledging, so the end report is unanswered and the transfer
                // still unclosed when the caller goes on. The close tests depend on this.
                if (! transfer.empty() && transfer.back()[1] == ReportCodec::Type::transferEnd)
                    break;

                writer.acknowledge();
            }

            return transfer;
        }

        RecordingWriter writer;
    };

    // Byte i is (i + 1) mod 256: 1, 2 up to 255, then 0 at index 255 and 1 again. Neighbouring
    // 60-byte pieces thus differ, and a piece shifted by a few bytes shows up.
    std::vector<uint8_t> counting (int size)
    {
        std::vector<uint8_t> image ((size_t) size);
        std::iota (image.begin(), image.end(), (uint8_t) 1);
        return image;
    }

    int bigEndian (const Report& r, int first)
    {
        return (r[(size_t) first] << 24) | (r[(size_t) first + 1] << 16) | (r[(size_t) first + 2] << 8) | r[(size_t) first + 3];
    }

    struct LayoutCase
    {
        const char* label;
        int productType;
        int kind;
        int size;
        // The first report holds 55 bytes of the image header and a continuation up to 61: a
        // 216-byte header takes 55 + 61 + 61 + 39, four reports; a 95-byte one takes 55 + 40, two.
        int headerReports;
        // The data after the header in 60s, rounded up: 61 bytes need two pieces, 120 need exactly
        // two and no empty third.
        int pieces;
        const char* name;
    };

    void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.label; }

    const LayoutCase layoutCases[] = {
        { "VantaCabinetOneByteLastPiece", 3, 5, 216 + 61, 4, 2, "CAB" },
        { "VantaUserImpulseNoEmptyPiece", 3, 6, 95 + 120, 2, 2, "IMP" },
        { "VantaFirmwarePackage", 3, 4, 19 + 130, 1, 3, "pkg" },
        { "KR404CabinetStream", 1, 5, 216 + 150, 4, 3, "CAB" },
        { "KR404UserImpulseStream", 1, 6, 95 + 60, 2, 1, "IMP" },
        { "KR404FirmwareMultipleOf60", 1, 1, 120, 1, 2, "Corvane_KR404_v3_12" },
        { "OrrelFirmwareSecondImage", 6, 2, 130, 1, 3, "Corvane_Orrel_v3_12" },
    };

    class TransferLayoutTest : public TransferEngineTest, public ::testing::WithParamInterface<LayoutCase> {};
}

TEST_P (TransferLayoutTest, HeaderPiecesPaddingAndOneEndReport)
{
    const auto& c = GetParam();
    openAs (c.productType);
    const auto image = counting (c.size);
    ASSERT_TRUE (writer.startTransfer (c.kind, image.data(), c.size, 9, -1, c.name));

    const auto reports = runToEnd();
    ASSERT_EQ ((int) reports.size(), c.headerReports + c.pieces + 1);
    const auto& header = reports[0];
    EXPECT_EQ (header[1], 110);
    // Kind 4 is a firmware package too, yet takes the other branch: its header report is laid out
    // like those of the image kinds, with the package's first 19 bytes carried as the header.
    const bool firmware = c.kind <= 2;
    const int h = ReportCodec::Transfer::headerLength (c.kind);

    if (firmware)
    {
        EXPECT_EQ (header[2], c.kind);
        EXPECT_EQ (bigEndian (header, 3), c.size);
        // For product type 6 the version from the name, v3_12, takes bytes 7 and 8, which moves
        // destination B from 7 to 9 and the name from 8 to 10.
        const bool orrel = c.productType == 6;
        EXPECT_EQ (header[orrel ? 9u : 7u], 0) << "destination B -1 goes as 0";

        if (orrel)
        {
            EXPECT_EQ (header[7], 3);
            EXPECT_EQ (header[8], 12);
        }

        EXPECT_EQ (std::string ((const char*) header.data() + (orrel ? 10 : 8), 10), std::string (c.name).substr (0, 10));
    }
    else
    {
        EXPECT_EQ (header[2], 0);
        EXPECT_EQ (header[3], c.kind);
        EXPECT_EQ (bigEndian (header, 4), c.size);
        EXPECT_EQ (header[8], 9);
        EXPECT_EQ (header[9], 0) << "destination B -1 goes as 0";
        const int inFirst = std::min (h, 55);

        for (int i = 0; i < inFirst; ++i)
            ASSERT_EQ (header[(size_t) (10 + i)], image[(size_t) i]) << "header byte " << i;

        // Continuations carry bytes 61n - 6 onward, up to 61, stopping at the header's end.
        for (int n = 1; n < c.headerReports; ++n)
        {
            const auto& r = reports[(size_t) n];
            EXPECT_EQ (r[2], n);
            EXPECT_EQ (r[3], c.kind);

            for (int i = 61 * n - 6, k = 4; i < std::min (h, 61 * n + 55); ++i, ++k)
                ASSERT_EQ (r[(size_t) k], image[(size_t) i]) << "continuation " << n << " image byte " << i;
        }
    }

    for (int p = 0; p < c.pieces; ++p)
    {
        const auto& r = reports[(size_t) (c.headerReports + p)];
        ASSERT_EQ (r[1], 111);
        // Pieces start after the image header; kinds 1 and 2 have none, hence the floor at 0. In
        // the first case piece 1 starts at 216 + 60 = 276, holds the one last byte and is followed
        // by 59 zeros.
        const int start = std::max (0, h) + 60 * p;

        for (int i = 0; i < 60; ++i)
        {
            if (start + i < c.size)
            {
                ASSERT_EQ (r[(size_t) (2 + i)], image[(size_t) (start + i)]) << "piece " << p << " byte " << i;
            }
            else if (! firmware)
            {
                ASSERT_EQ (r[(size_t) (2 + i)], 0) << "padding of piece " << p << " byte " << i;
            }
        }
    }

    EXPECT_EQ (reports.back()[1], 112);
    EXPECT_FLOAT_EQ (writer.getProgress(), 1.0f);

    // Nothing more goes, however many acknowledgements follow.
    writer.sent.clear();

    for (int i = 0; i < 3; ++i)
    {
        writer.acknowledge();
        writer.runPass();
    }

    EXPECT_TRUE (writer.sent.empty());
}

INSTANTIATE_TEST_SUITE_P (Kinds, TransferLayoutTest, ::testing::ValuesIn (layoutCases),
                          [] (const auto& info) { return std::string (info.param.label); });

TEST_F (TransferEngineTest, FirmwareProgressCountsAcknowledgedPieces)
{
    openAs (1);
    const auto image = counting (240); // four pieces
    ASSERT_TRUE (writer.startTransfer (1, image.data(), 240, 0, 0, "Corvane_KR404_v3_12"));
    std::vector<float> progress;
    runToEnd (&progress);

    // Header, then pieces 0-3 (each with the pieces acknowledged before it), then the end.
    const std::vector<float> expected { 0.0f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };
    // Quarters are exact in binary floating point, so the vectors can be compared with plain
    // equality.
    EXPECT_EQ (progress, expected);
}

TEST_F (TransferEngineTest, RequestsWhileAStepWaitsAreRefused)
{
    openAs (3);
    const auto a = counting (216 + 120);
    const auto b = counting (95 + 60);
    ASSERT_TRUE (writer.startTransfer (5, a.data(), (int) a.size(), 0, 4, "A"));
    // This pass sends A's header and leaves it unanswered, so the request for B meets a waiting
    // step. The refusal must leave A as the running transfer.
    writer.runPass();
    EXPECT_TRUE (writer.isTransferBusy());
    EXPECT_FALSE (writer.startTransfer (6, b.data(), (int) b.size(), 5, 0, "B"));
    EXPECT_EQ (writer.getRunningTransfer()->name, "A");

    writer.linkDown = true;
    EXPECT_FALSE (writer.startTransfer (6, b.data(), (int) b.size(), 5, 0, "B"));
}

TEST_F (TransferEngineTest, EachEndClosesOnlyItsOwnTransfer)
{
    openAs (3);
    const auto a = counting (216 + 60);
    const auto b = counting (95 + 60);
    ASSERT_TRUE (writer.startTransfer (5, a.data(), (int) a.size(), 0, 4, "A"));
    const int first = writer.getLastTransferId();
    runToEnd();

    // Stored after A's end report: waits for A's close.
    ASSERT_TRUE (writer.startTransfer (6, b.data(), (int) b.size(), 1, 0, "B"));
    const int second = writer.getLastTransferId();
    writer.sent.clear();
    writer.runPass();
    EXPECT_TRUE (writer.sent.empty());

    // The end applies to the running transfer, A, and not to B, the last one stored; that is why
    // the writer stays busy and the next pass sends B's header.
    writer.endTransfer (USBThread::TransferEnd::closed); // the unit's 13 for A
    ASSERT_TRUE (TransferEvents::find (first).has_value());
    EXPECT_EQ (TransferEvents::find (first)->end, USBThread::TransferEnd::closed);
    EXPECT_TRUE (writer.isTransferBusy());

    writer.runPass();
    ASSERT_FALSE (writer.sent.empty());
    EXPECT_EQ (writer.sent[0][1], 110);
    EXPECT_EQ (writer.sent[0][3], 6);

    writer.endTransfer (USBThread::TransferEnd::refused); // 113 for B
    EXPECT_EQ (TransferEvents::find (second)->end, USBThread::TransferEnd::refused);
    EXPECT_FALSE (writer.isTransferBusy());

    // 113 ended it: nothing more goes for B.
    writer.sent.clear();
    writer.acknowledge();
    writer.runPass();
    EXPECT_TRUE (writer.sent.empty());
}

TEST_F (TransferEngineTest, UnclosedTransferGivesWayAfterTheCloseWait)
{
    openAs (3);
    // The first value bounds a silent step, the second the wait for a close. Only the second is
    // short here, and no endTransfer comes for A, so B can start only once that wait has run out.
    writer.setTransferTimingForTests (5000, 20);
    const auto a = counting (216 + 60);
    ASSERT_TRUE (writer.startTransfer (5, a.data(), (int) a.size(), 0, 4, "A"));
    runToEnd();
    ASSERT_TRUE (writer.startTransfer (5, a.data(), (int) a.size(), 0, 5, "B"));

    const auto until = juce::Time::getMillisecondCounter() + 2000;
    writer.sent.clear();

    while (writer.sent.empty() && juce::Time::getMillisecondCounter() < until)
    {
        juce::Thread::sleep (2);
        writer.runPass();
    }

    ASSERT_FALSE (writer.sent.empty());
    EXPECT_EQ (writer.getRunningTransfer()->name, "B");
}

TEST_F (TransferEngineTest, SilentStepEndsAsInterruptedAndAsksForAReconnect)
{
    openAs (3);
    // Now the step limit is the short one. The header goes out and is never acknowledged, so the
    // passes below find it silent for too long.
    writer.setTransferTimingForTests (30, 1000);
    const auto a = counting (216 + 600);
    ASSERT_TRUE (writer.startTransfer (5, a.data(), (int) a.size(), 0, 4, "A"));
    const int id = writer.getLastTransferId();
    writer.runPass();
    MainTraitement::getInstance()->mReconnectRequested = 0;

    const auto until = juce::Time::getMillisecondCounter() + 2000;

    while (writer.isTransferBusy() && juce::Time::getMillisecondCounter() < until)
    {
        juce::Thread::sleep (2);
        writer.runPass();
    }

    EXPECT_FALSE (writer.isTransferBusy());
    ASSERT_TRUE (TransferEvents::find (id).has_value());
    EXPECT_EQ (TransferEvents::find (id)->end, USBThread::TransferEnd::interrupted);
    EXPECT_EQ (MainTraitement::getInstance()->mReconnectRequested.load(), 1);
}

TEST_F (TransferEngineTest, KR404BurstStopsWhenBusyAndResumesOnTheNextAcknowledgement)
{
    openAs (1);
    auto* controller = MainTraitement::getInstance();
    const auto image = counting (95 + 600); // ten pieces
    ASSERT_TRUE (writer.startTransfer (6, image.data(), (int) image.size(), 5, 0, "IMP"));
    writer.runPass(); // header
    writer.acknowledge();

    // The unit says busy as the third piece arrives: the stream stops after it.
    int pieces = 0;
    // The count reaches 3 once, so busy is set a single time. The test never clears it, and the
    // pass after the next acknowledgement must send the rest all the same.
    writer.afterWrite = [&] (const Report& r) { if (r[1] == 111 && ++pieces == 3) controller->mUnitBusy = 1; };
    writer.sent.clear();
    writer.runPass();
    ASSERT_EQ (writer.sent.size(), 3u);
    EXPECT_EQ (writer.sent[2][1], 111);
    EXPECT_EQ (writer.sent[2][2], image[95 + 120]) << "the third piece";

    writer.sent.clear();
    writer.runPass();
    EXPECT_TRUE (writer.sent.empty()) << "nothing before the next acknowledgement";

    writer.acknowledge();
    writer.runPass();
    ASSERT_EQ (writer.sent.size(), 8u); // pieces 3-9 and the end report
    // Piece 3 starts at byte 95 + 180 = 275, whose value is 276 mod 256 = 20. Seven pieces and the
    // end report make the 8.
    EXPECT_EQ (writer.sent[0][2], image[95 + 180]);
    EXPECT_EQ (writer.sent.back()[1], 112);
}
