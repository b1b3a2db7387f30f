/*
 * Sends cabinet files from the computer to a simulated unit and checks what lands there, or that
 * nothing does. A test writes a file, lists it in ComputerCabinets, asks the controller to send
 * it, and lets finishTransfer run the transfer to its end before it looks into the unit's model. A
 * cabinet needs its full data and a valid header, which may come from the list record, the file's
 * leading block or the file itself. Writes go to a chosen slot, whereas auditions go to a position
 * given by the model and may wait in the controller while the writer is busy. The cabinet list is
 * static, so it is emptied around each test.
 */
#include "LinkFixture.h"
#include "support/StandingLinkClock.h"

#include "files/ComputerCabinets.h"
#include "usb/MirrorAccess.h"
#include "usb/TransferEvents.h"

namespace
{
    // Length of the data behind the header. It has to be exact: a file one byte shorter is
    // refused.
    constexpr size_t dataSize = 1148160;

    /** A full 96000 Hz cabinet: header (byte 0 = 8, length 216, the name), then data. */
    std::array<uint8_t, 216> headerFor (const std::string& name)
    {
        std::array<uint8_t, 216> header {};
        header[0] = 8;
        header[1] = 216;
        std::copy (name.begin(), name.end(), header.begin() + 2);
        return header;
    }

    std::vector<uint8_t> cabinetData (int seed)
    {
        std::vector<uint8_t> data (dataSize);

        // Neighbouring bytes differ by 3 or 4, modulo 256, so samples moved by one place do not
        // compare equal. The seed shifts the pattern slightly: at index 2, seed 1 gives 27 >> 2 =
        // 6 and seed 2 gives 28 >> 2 = 7.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = (uint8_t) ((i * 13 + (size_t) seed) >> 2);

        return data;
    }

    class CabinetSendTest : public LinkFixture
    {
    protected:
        void SetUp() override
        {
            LinkFixture::SetUp();
            TransferEvents::clear();
            ComputerCabinets::setList ({});
        }

        void TearDown() override
        {
            // Emptied here too, so that no later test finds records of files from this one's data
            // folder.
            ComputerCabinets::setList ({});
            LinkFixture::TearDown();
        }

        /** A ".rmp" in the length-block-data form, listed as a computer cabinet. */
        juce::File addCabinet (const std::string& name, std::vector<uint8_t> data, bool headerInRecord = true,
                               std::vector<uint8_t> block = { 1, 2, 3 })
        {
            auto file = dataDir.getFolder().getChildFile (juce::String (name) + ".rmp");
            juce::MemoryOutputStream out;
            // JUCE writes the length in little-endian order, so with the default block the file
            // opens with 3, 0, 0, 0, 1, 2, 3 and the data follows.
            out.writeInt ((int) block.size());
            out.write (block.data(), block.size());
            out.write (data.data(), data.size());
            file.replaceWithData (out.getData(), out.getDataSize());

            CabinetRecord record;
            record.name = name;
            record.file = file;

            // Without this the record's header stays as constructed, and the sender has to find
            // one in the file.
            if (headerInRecord)
                record.header = headerFor (name);

            // The list is fetched, extended and set again, so cabinets from earlier calls in the
            // same test stay listed.
            auto list = ComputerCabinets::getList();
            list.add (record);
            ComputerCabinets::setList (list);
            return file;
        }

    };
}

TEST_F (CabinetSendTest, MemoryManagerWriteLandsInTheSlotWithFreshSums)
{
    auto& unit = linkedUnpacedUnit (SimUnitModel::Model::kr404, 1);
    const auto data = cabinetData (1);
    const auto file = addCabinet ("MINE", data);

    ASSERT_TRUE (MainTraitement::getInstance()->writeComputerCabinet (5, file, 0, 7, "MINE", false));
    // The unit's model is complete only once the transfer has closed; checking earlier would race
    // with the writer.
    ASSERT_EQ (finishTransfer(), USBThread::TransferEnd::closed);

    unit.withModel ([&] (SimUnitModel& m)
    {
        ASSERT_EQ (m.landedCount, 1);
        EXPECT_EQ (m.landed.destinationB, 7);
        EXPECT_EQ (m.landed.name, "MINE");
        // The landed image opens with the 216-byte header, so the file's data is compared from
        // there on.
        EXPECT_TRUE (std::equal (data.begin(), data.begin() + 5976, m.landed.bytes.begin() + 216)) << "samples as in the file";
        // The list was empty: the unit packs the write into its first slot.
        EXPECT_EQ (m.cabinetSlots[0][0], 1);
    });
}

// The landing place depends on the model, not on the arguments: the direct write asks for slot 3
// and still lands at 6 and 105, just as the plain audition does.
TEST_F (CabinetSendTest, AuditionsCutThePositionOfTheFamily)
{
    struct Case { const char* label; SimUnitModel::Model model; int productType; bool direct; size_t size; int a; int b; };
    const Case cases[] = {
        { "KR-404 audition", SimUnitModel::Model::kr404, 1, false, 71976, 6, 105 },
        { "KR-404 memory manager, direct", SimUnitModel::Model::kr404, 1, true, 71976, 6, 105 },
        { "Vanta audition", SimUnitModel::Model::vanta, 3, false, 12184, 6, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto& unit = linkedUnpacedUnit (c.model, c.productType);
        const auto data = cabinetData (2);
        const auto file = addCabinet ("LISTEN", data);
        auto& controller = *MainTraitement::getInstance();

        // The last argument of writeComputerCabinet turns the write into an audition. The other
        // two entry points are chosen by product type, 1 or 3.
        const bool sent = c.direct ? controller.writeComputerCabinet (5, file, 0, 3, "LISTEN", true)
                      : c.productType == 1 ? controller.sendComputerCabinet (file, 0, 0)
                                           : controller.sendCabinetFile (file, 0, 0);
        ASSERT_TRUE (sent);
        EXPECT_EQ (finishTransfer(), USBThread::TransferEnd::closed);

        unit.withModel ([&] (SimUnitModel& m)
        {
            EXPECT_EQ (m.landed.bytes.size(), c.size);
            EXPECT_EQ (m.landed.destinationA, c.a);
            EXPECT_EQ (m.landed.destinationB, c.b);
            EXPECT_EQ (m.auditionName, "LISTEN");

            // Microphone 0, side 0: the first samples of the full image.
            if (c.size == 71976)
            {
                EXPECT_TRUE (std::equal (data.begin(), data.begin() + 5976, m.landed.bytes.begin() + 216));
            }
        });

        // Each case needs a link of its own. The controller goes first, while the unit it is
        // linked to still exists, and the list is emptied for the next file.
        destroyController();
        units.clear();
        ComputerCabinets::setList ({});
    }
}

// Every refusal must come before the transfer starts, through both entry points. The four files
// fail for different reasons: data one byte short, no header in record or block, no file at all,
// and a file that is not in the list.
TEST_F (CabinetSendTest, NothingIsRequestedForWhatIsNotAWholeCabinet)
{
    auto& unit = linkedUnpacedUnit (SimUnitModel::Model::kr404, 1);
    auto& controller = *MainTraitement::getInstance();
    auto data = cabinetData (3);

    const auto shortFile = addCabinet ("SHORT", std::vector<uint8_t> (data.begin(), data.end() - 1));
    const auto noHeader = addCabinet ("NOHEADER", data, false, { 1, 2, 3 });
    const auto missing = dataDir.getFolder().getChildFile ("missing.rmp");
    const auto unlisted = dataDir.getFolder().getChildFile ("unlisted.rmp");
    unlisted.replaceWithText ("x");

    for (const auto& file : { shortFile, noHeader, missing, unlisted })
    {
        SCOPED_TRACE (file.getFileName());
        EXPECT_FALSE (controller.writeComputerCabinet (5, file, 0, 1, "X", false));
        EXPECT_FALSE (controller.sendComputerCabinet (file, 0, 0));
    }

    // A record header whose byte 0 is not 8 is no full image.
    auto list = ComputerCabinets::getList();
    // Entry 1 is NOHEADER, whose data is complete, so the changed header alone decides the
    // outcome. It is a copy; the list sees it only through setList.
    auto bad = list.getReference (1);
    bad.header = headerFor ("BAD");
    bad.header[0] = 7;
    ComputerCabinets::setList ({ bad });
    EXPECT_FALSE (controller.writeComputerCabinet (5, bad.file, 0, 1, "X", false));

    // Unit models without auditions.
    const auto good = addCabinet ("GOOD", data);
    // The cabinet itself is valid here, so the refusal can come only from the product type, which
    // is then put back.
    controller.mProductType = 2;
    EXPECT_FALSE (controller.sendComputerCabinet (good, 0, 0));
    controller.mProductType = 1;

    // A transfer started by mistake gets 50 ms to show itself before the writer and the unit are
    // checked.
    juce::Thread::sleep (50);
    EXPECT_FALSE (findUsbWriteThread()->isTransferBusy());
    unit.withModel ([] (SimUnitModel& m) { EXPECT_EQ (m.landedCount, 0); });
}

TEST_F (CabinetSendTest, HeaderComesFromTheBlockOrTheFileItself)
{
    auto& unit = linkedUnpacedUnit (SimUnitModel::Model::kr404, 1);
    auto& controller = *MainTraitement::getInstance();
    const auto data = cabinetData (4);

    // The record has no header: the skipped block opens with one.
    const auto header = headerFor ("FROMBLOCK");
    std::vector<uint8_t> block (header.begin(), header.end());
    // One extra byte makes the block longer than a header, so the header has to be taken from its
    // start and not by matching the length.
    block.push_back (0x55);
    const auto fromBlock = addCabinet ("FROMBLOCK", data, false, block);
    ASSERT_TRUE (controller.writeComputerCabinet (5, fromBlock, 0, 0, "FROMBLOCK", false));
    ASSERT_EQ (finishTransfer(), USBThread::TransferEnd::closed);
    unit.withModel ([] (SimUnitModel& m) { EXPECT_EQ (m.landed.name, "FROMBLOCK"); });

    // The file is the image itself.
    const auto image = headerFor ("WHOLE");
    auto file = dataDir.getFolder().getChildFile ("WHOLE.rmp");
    // This file has no length in front. Its first four bytes, 8, 216, W and H, read as a length
    // would be over 1.2 billion, far more than the file holds.
    juce::MemoryBlock bytes (image.data(), image.size());
    bytes.append (data.data(), data.size());
    file.replaceWithData (bytes.getData(), bytes.getSize());
    CabinetRecord record;
    record.name = "WHOLE";
    record.file = file;
    ComputerCabinets::setList ({ record });

    ASSERT_TRUE (controller.writeComputerCabinet (5, file, 0, 1, "WHOLE", false));
    ASSERT_EQ (finishTransfer(), USBThread::TransferEnd::closed);
    unit.withModel ([] (SimUnitModel& m) { EXPECT_EQ (m.landed.name, "WHOLE"); });
}

TEST_F (CabinetSendTest, BusyWriterKeepsTheNewestAuditionForHalfASecond)
{
    auto& unit = linkedUnpacedUnit (SimUnitModel::Model::kr404, 1);
    auto& controller = *MainTraitement::getInstance();
    const auto first = addCabinet ("FIRST", cabinetData (5));
    const auto second = addCabinet ("SECOND", cabinetData (6));
    const auto third = addCabinet ("THIRD", cabinetData (7));

    // A unit that stops answering keeps the writer busy; the link's clock stands still, so
    // the writer never gives up on it meanwhile, and the half second is the test's own.
    StandingLinkClock clock;
    unit.withModel ([] (SimUnitModel& m) { m.transferFault = { SimUnitModel::TransferFault::Kind::silentAtPiece, 3 }; });
    ASSERT_TRUE (controller.writeComputerCabinet (5, first, 0, 0, "FIRST", false));

    // These passes carry the transfer up to the piece at which the unit falls silent, leaving the
    // writer stuck in the middle of it.
    for (int i = 0; i < 20; ++i)
        pass();

    ASSERT_TRUE (findUsbWriteThread()->isTransferBusy());

    // Returns without waiting for the writer (still busy); the newer audition replaces the older one.
    EXPECT_TRUE (controller.sendComputerCabinet (second, 0, 0));
    EXPECT_TRUE (controller.sendComputerCabinet (third, 0, 0));
    EXPECT_TRUE (findUsbWriteThread()->isTransferBusy());
    ASSERT_NE (controller.mPendingAudition, nullptr);

    // Kept while the writer is busy for half a second, then dropped, never sent.
    clock.advance (MainTraitement::auditionWaitMs);
    controller.timerCallback (MainTraitement::auditionTimerId);
    pass();
    EXPECT_NE (controller.mPendingAudition, nullptr) << "dropped before half a second";

    clock.advance (1);
    controller.timerCallback (MainTraitement::auditionTimerId);
    pass();
    EXPECT_EQ (controller.mPendingAudition, nullptr) << "kept past half a second";

    // The unit holds the first write's header, and no audition's: what the passes wrote has
    // reached it once that header has and its log is quiet.
    auto headersAtUnit = [&unit]
    {
        const auto log = unit.receivedReports();
        return std::count_if (log.begin(), log.end(), [] (const auto& r) { return r[1] == 110 && r[2] == 0; });
    };
    ASSERT_TRUE (eventually ([&] { return headersAtUnit() >= 1; }));
    settledLog (unit, 1);
    EXPECT_EQ (headersAtUnit(), 1);

    // Once the writer frees, a waiting audition goes.
    unit.withModel ([] (SimUnitModel& m) { m.transferFault = {}; });
    // Clearing the fault does not undo the silence it caused, so the unit is told to answer again.
    unit.setSilent (false);
    // The writer is still busy at this point, so this audition waits too. Ending the stuck
    // transfer frees the writer, and the next timer call sends what is waiting. The clock has not
    // moved in between, so the audition cannot have expired.
    EXPECT_TRUE (controller.sendComputerCabinet (second, 0, 0));
    findUsbWriteThread()->endTransfer (USBThread::TransferEnd::interrupted);
    controller.timerCallback (MainTraitement::auditionTimerId);
    ASSERT_EQ (finishTransfer(), USBThread::TransferEnd::closed);
    unit.withModel ([] (SimUnitModel& m) { EXPECT_EQ (m.auditionName, "SECOND"); });
}
