/*
 * Checks what the write thread sends, and in which order, without a unit behind it. A subclass of
 * USBThread records each report in a list, and the tests call runPass themselves, so one call is
 * exactly one round of sending. Requests made between passes gather in the writer and are merged
 * or dropped there; the next pass shows what was left of them. The mirror of parameter values is
 * shared with the writer and decides whether a new value needs sending. The link must be opened
 * before requests, since they are refused while it is down.
 */
#include "support/ControllerFixture.h"

#include "usb/MirrorAccess.h"
#include "usb/USBThread.h"

#include <vector>

namespace
{
    /** A writer whose reports land in a list instead of a unit. */
    class RecordingWriter final : public USBThread
    {
    public:
        // Stops the thread here, while this class's members and overrides still exist; the base
        // destructor would run after they are gone.
        ~RecordingWriter() override { stopThread (100); }
        void run() override {}
        void open (int productType) { beginLink (productType); }

        std::vector<ReportCodec::Report> sent;
        // When set, a write still records its report and then says it failed.
        bool failWrites = false;

    protected:
        bool writeReport (const ReportCodec::Report& report) override
        {
            sent.push_back (report);
            return ! failWrites;
        }
    };

    class WriterMailboxTest : public ControllerFixture
    {
    protected:
        void SetUp() override { buildController(); }

        // Opens the link for a family and uses up the commands that opening queues, so a test's
        // first expectPass sees only its own requests. Product type and serial are set before the
        // link opens.
        void openAs (int productType)
        {
            MainTraitement::getInstance()->mProductType = productType;
            MainTraitement::getInstance()->setSerial ("0112345");
            writer.sent.clear();
            openLinkForTest (productType);
            writer.sent.clear();
            writer.runPass();   // the handshake commands
            writer.sent.clear();
        }

        void openLinkForTest (int productType);

        /** What one pass sends, each report compared over its message's own length. */
        void expectPass (std::initializer_list<std::vector<int>> expected)
        {
            writer.sent.clear();
            writer.runPass();
            // The loop below indexes sent by position, so the counts must agree first. An empty
            // list means that the pass must send nothing.
            ASSERT_EQ (writer.sent.size(), expected.size());
            size_t i = 0;

            for (const auto& message : expected)
            {
                // Byte 0 of a report is not part of the message, so message byte k is found at k +
                // 1. Bytes after the message's end are not compared.
                for (size_t k = 0; k < message.size(); ++k)
                    EXPECT_EQ ((int) writer.sent[i][k + 1], message[k]) << "report " << i << " byte " << k + 1;

                ++i;
            }
        }

        RecordingWriter writer;
    };

    void WriterMailboxTest::openLinkForTest (int productType) { writer.open (productType); }

    // Gives count consecutive numbers: values (10, 39) runs from 10 to 48, so a shifted or swapped
    // block is noticed.
    std::vector<int> values (int first, int count)
    {
        std::vector<int> v;

        for (int i = 0; i < count; ++i)
            v.push_back (first + i);

        return v;
    }

    std::vector<int> concat (std::vector<int> a, const std::vector<int>& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }
}

TEST_F (WriterMailboxTest, LinkOpenQueuesTheFamilysCommandsInCodeOrder)
{
    struct Case { int productType; std::vector<std::vector<int>> expected; };
    // Each message starts with 4, the report type for commands, followed by the command's code.
    // Types 1 and 6 get a second command, code 100, and it must follow code 1.
    const Case cases[] = {
        { 1, { { 4, 1 }, { 4, 100, 100 } } },
        { 6, { { 4, 1 }, { 4, 100, 100 } } },
        { 3, { { 4, 1 } } },
        { 4, { { 4, 1 } } },
    };

    for (const auto& c : cases)
    {
        MainTraitement::getInstance()->mProductType = c.productType;
        openLinkForTest (c.productType);
        writer.sent.clear();
        writer.runPass();
        ASSERT_EQ (writer.sent.size(), c.expected.size()) << "model " << c.productType;

        for (size_t i = 0; i < c.expected.size(); ++i)
            for (size_t k = 0; k < c.expected[i].size(); ++k)
                EXPECT_EQ ((int) writer.sent[i][k + 1], c.expected[i][k]) << "model " << c.productType;

        EXPECT_TRUE (writer.connected);
    }
}

TEST_F (WriterMailboxTest, CommandQueuedTwiceBeforeAPassGoesOnceWithTheNewerMessage)
{
    openAs (1);
    const uint8_t first[] = { 8, 0 };
    const uint8_t second[] = { 8, 3 };
    // The first argument is the length and the first byte the code. Both messages have code 8, so
    // the second replaces the first.
    writer.sendMessage (2, first);
    writer.sendMessage (2, second);

    expectPass ({ { 4, 8, 3 } });
    expectPass ({});
}

TEST_F (WriterMailboxTest, ParameterEqualToTheMirrorIsNotSent)
{
    openAs (1);
    // Two equal values before a pass give one report, and the same value again after the pass
    // gives none.
    writer.setParameter (5, 64);
    writer.setParameter (5, 64);
    expectPass ({ { 1, 5, 64 } });

    writer.setParameter (5, 64);
    expectPass ({});
}

TEST_F (WriterMailboxTest, SentValueIsTheClampedValueTheMirrorHolds)
{
    openAs (1);
    // 300 is out of range and becomes 127, both in the report and in the mirror. If the two
    // differed, later comparisons with the mirror would be made against a value the unit never
    // got.
    writer.setParameter (5, 300);
    expectPass ({ { 1, 5, 127 } });
    EXPECT_EQ (MirrorAccess::value (5), 127);
}

TEST_F (WriterMailboxTest, CommandParametersGoAsCommandsAndLeaveTheMirrorAlone)
{
    openAs (1);
    writer.setParameter (101, 3);
    // Gives the mirror a known value after the request, so the check at the end shows that sending
    // the command did not write 3 there.
    MirrorAccess::storeFromDevice (101, 0);
    expectPass ({ { 4, 101, 3 } });
    EXPECT_EQ (MirrorAccess::value (101), 0);
}

TEST_F (WriterMailboxTest, PassSendsCommandsParametersBlockNameThenSlotRequest)
{
    const auto blockA = values (10, 39);
    const auto blockB = values (60, 39);
    // The slot number, then the name in upper case, then zeros up to the full width of 32.
    const std::vector<int> name { 3, 'A', 'B', 'C', 'D', 'E', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    openAs (1);

    const uint8_t later[] = { 10 };
    const uint8_t earlier[] = { 8, 0 };
    // Commands and parameters are queued against their expected order, 10 before 8 and 7 before 2,
    // to show that a pass sorts by number and not by arrival.
    writer.sendMessage (1, later);
    writer.sendMessage (2, earlier);
    writer.setParameter (7, 3);
    writer.setParameter (2, 5);
    writer.queuePresetBlocks (3, blockA.data(), blockB.data());
    writer.queuePresetName (3, "abcdef", 32);
    writer.requestPresetMove (1, 2);

    // One pass sends only the first half of the preset, marked 0 after the slot number. The second
    // half, marked 1, waits for the next pass, while the name and the move request do not wait for
    // it.
    expectPass ({ { 4, 8, 0 }, { 4, 10 }, { 1, 2, 5 }, { 1, 7, 3 },
                  concat ({ 2, 3, 0 }, blockA), concat ({ 3 }, name), { 4, 104, 1, 2, 0 } });
    expectPass ({ concat ({ 2, 3, 1 }, blockB) });
    expectPass ({});
}

TEST_F (WriterMailboxTest, VantaPassSendsTheNameBeforeTheBlock)
{
    const auto block = values (1, 35);
    openAs (3);
    writer.queuePresetBlock (7, block.data());
    writer.queuePresetName (7, "ab", 12);
    writer.requestCabinetMove (1, 2, 3);

    // Here the name (type 3) comes ahead of the block (type 2), the reverse of the KR-404 order,
    // and the name is filled up to 12 characters instead of 32.
    expectPass ({ { 3, 7, 'A', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, concat ({ 2, 7, 0 }, block), { 4, 109, 1, 2, 3 } });
}

TEST_F (WriterMailboxTest, RequestsWhileTheLinkIsDownAreDropped)
{
    openAs (3);
    const auto block = values (1, 35);
    const uint8_t command[] = { 14 };
    // Only this flag changes, so the writer itself has to turn the requests away.
    writer.linkDown = true;

    writer.setParameter (9, 20);
    writer.sendMessage (1, command);
    writer.queuePresetBlock (1, block.data());
    writer.queuePresetName (1, "x", 12);
    writer.requestPresetCopy (1, 2);
    writer.requestPresetErase (4);
    writer.requestAcknowledgement();

    writer.linkDown = false;
    // Nothing appears once the link is back: the requests were dropped, not kept for later. The
    // mirror has not taken the value either, so setting it again would still send it.
    expectPass ({});
    EXPECT_NE (MirrorAccess::value (9), 20);
}

TEST_F (WriterMailboxTest, CommandLongerThanAReportIsRefused)
{
    openAs (3);
    std::vector<uint8_t> longMessage (ReportCodec::payloadSize + 1, 0x55);
    longMessage[0] = 15;

    // A message one byte too long is refused with -1 and is not cut to fit. At exactly payloadSize
    // it is taken, and the return value is its code, 15.
    EXPECT_EQ (writer.sendMessage ((int) longMessage.size(), longMessage.data()), -1);
    expectPass ({});

    longMessage.resize (ReportCodec::payloadSize);
    EXPECT_EQ (writer.sendMessage ((int) longMessage.size(), longMessage.data()), 15);
    writer.sent.clear();
    writer.runPass();
    ASSERT_EQ (writer.sent.size(), 1u);
    // Byte 1 holds the report type and the message follows it, so byte 64 is the message's 63rd
    // byte. Finding 0x55 there shows that the long message was not cut before it.
    EXPECT_EQ (writer.sent[0][64], 0x55);
}

TEST_F (WriterMailboxTest, FailedWriteEndsTheLinkAndAsksForAReconnect)
{
    openAs (1);
    writer.failWrites = true;
    writer.setParameter (5, 3);
    writer.runPass();

    // One failed write closes the writer and leaves the reconnect to the controller, which picks
    // up the request flag.
    EXPECT_TRUE (writer.linkDown);
    EXPECT_FALSE (writer.enabled);
    EXPECT_EQ (MainTraitement::getInstance()->mReconnectRequested.load(), 1);
}
