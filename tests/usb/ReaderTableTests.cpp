/*
 * Encodes reports as a unit would send them, hands them straight to the reader without a thread,
 * and checks where their contents land. A test first picks a model with unitOfModel, because
 * product type and firmware version decide how the same bytes are read. It then fills a Report
 * with one of the codec's encoders, feeds it, and looks at the parameter mirror, the controller
 * singleton or the reader's own fields. Controller and reader keep their state between the cases
 * of one test, so flags are cleared by hand where a later check depends on them.
 */
#include "support/ControllerFixture.h"

#include "usb/LinuxUSBThreadR.h"
#include "device/ParameterMirror.h"
#include "usb/MirrorAccess.h"

namespace
{
    using namespace ReportCodec;

    /** A reader that is never started: reports are handed to it directly. */
    class ReaderTableTest : public ControllerFixture
    {
    protected:
        // unitOfModel dereferences the controller singleton without a check, so the controller has
        // to be built before the test body runs.
        void SetUp() override { buildController(); }

        // Bytes 2 and 3 of the firmware version hold major and minor. The result is the one shared
        // controller, so calling this again changes the model under references taken earlier.
        MainTraitement& unitOfModel (int productType, uint8_t major = 3, uint8_t minor = 11)
        {
            auto& controller = *MainTraitement::getInstance();
            controller.mProductType = productType;
            controller.mFirmwareVersion[2] = major;
            controller.mFirmwareVersion[3] = minor;
            // The block length belongs to the family, so it has to change together with the
            // product type.
            reader.blockLength = familyOf (productType) == Family::kr404 ? krBlockLength : vantaBlockLength;
            return controller;
        }

        void feed (const Report& r) { reader.handleReport (r); }

        LinuxUSBThreadR reader;
    };
}

TEST_F (ReaderTableTest, ParameterValuesAreSignedOnTheKR404AndUnsignedOnTheVanta)
{
    struct Case { int productType; int number; int wireValue; int stored; };
    const Case cases[] = {
        { 1, 5, 200, 0 },    // -56, clamped to 0
        { 6, 5, 100, 100 },
        { 3, 3, 200, 127 },  // unsigned, clamped
        { 4, 3, 100, 100 },
    };

    for (const auto& c : cases)
    {
        // In the second and fourth case the expected value differs from what the case before left
        // at the same number, so a leftover value would not pass.
        unitOfModel (c.productType);
        Report r {};
        encodeUnitParameter (r, c.number, c.wireValue);
        feed (r);
        EXPECT_EQ (MirrorAccess::value (c.number), c.stored) << "model " << c.productType;
    }
}

TEST_F (ReaderTableTest, CurrentSlotBlockGoesToTheMirrorOtherSlotsDoNot)
{
    auto& controller = unitOfModel (1);
    int values[krBlockLength];

    // Rising values make a shifted or swapped parameter show up.
    for (int i = 0; i < krBlockLength; ++i)
        values[i] = 40 + i;

    Report r {};
    // The block is for instance 1, so its first value belongs at mirror index
    // krParametersPerInstance, not at 0.
    encodeUnitPresetBlock (r, Family::kr404, currentParametersSlot, 1, values);
    feed (r);

    // Parameters have their own ranges, so the expected value goes through the same clamp: a raw
    // 40 + i may lie outside some of them.
    for (int i = 0; i < krBlockLength; ++i)
        ASSERT_EQ (MirrorAccess::value (krParametersPerInstance + i), clampParameterValue (krParametersPerInstance + i, 40 + i));

    EXPECT_TRUE (reader.blockReceived);
    EXPECT_EQ (controller.mLinkMode.load(), 2);

    // The first block set this flag. Without the reset, the check that a stored slot's block
    // leaves it alone could not hold.
    reader.blockReceived = false;
    const int before = MirrorAccess::value (0);

    for (auto& v : values)
        v = 3;

    // Slot 5 is not the current-parameters slot, so the values are kept in the reader's
    // twoPartBlock while mirror index 0, where instance 0 begins, stays as it was.
    encodeUnitPresetBlock (r, Family::kr404, 5, 0, values);
    feed (r);
    EXPECT_FALSE (reader.blockReceived);
    EXPECT_EQ (MirrorAccess::value (0), before);
    EXPECT_EQ (reader.twoPartBlock[0][0].load(), 3);
}

TEST_F (ReaderTableTest, NamesCompleteOnTheLastSlotOfTheFamilysLayout)
{
    struct Case { int productType; uint8_t major, minor; int lastSlot; bool firstNameSet; bool completes; };
    const Case cases[] = {
        { 1, 1, 0, 99, true, true },
        { 3, 2, 28, 99, true, true },     // 12-character names, 100 slots
        { 3, 2, 29, 127, true, true },    // 32-character names, 128 slots
        { 3, 3, 11, 127, true, true },    // arcade flag before the name
        { 4, 3, 11, 127, false, false },  // the Vanta family wants slot 0 named first
    };

    for (const auto& c : cases)
    {
        auto& controller = unitOfModel (c.productType, c.major, c.minor);
        // The name of slot 0 is planted directly, because the last case depends on it being empty
        // when the final name arrives.
        controller.setPresetName (0, c.firstNameSet ? "FIRST" : "");
        reader.namesComplete = false;
        controller.mPresetNamesReceived = 0;
        // The layout comes from the same family and version as the controller's, so that encoder
        // and reader agree on where slot and name lie.
        const auto layout = nameLayoutFor (familyOf (c.productType), c.major, c.minor);

        Report r {};
        encodeUnitPresetName (r, layout, c.lastSlot, false, "LAST NAME");
        feed (r);

        EXPECT_EQ (reader.namesComplete.load(), c.completes) << (int) c.major << "." << (int) c.minor;
        EXPECT_EQ (controller.mPresetNamesReceived.load() != 0, c.completes);
        // The name is stored in the last case too: only the completion is held back there.
        EXPECT_EQ (controller.getPresetName (c.lastSlot), "LAST NAME");
    }
}

TEST_F (ReaderTableTest, NameLayoutsCutTheNameWhereTheFirmwareDoes)
{
    auto& controller = unitOfModel (3, 2, 0);
    Report r {};
    // The text has 25 characters and fits the 32-character layout it is sent in. The cut to 12
    // therefore comes from the reader, which goes by firmware 2.0.
    encodeUnitPresetName (r, NameLayout::vanta32, 4, false, "A NAME LONGER THAN TWELVE");
    feed (r);
    EXPECT_EQ (controller.getPresetName (4), "A NAME LONGE");

    unitOfModel (3, 3, 11);
    encodeUnitPresetName (r, NameLayout::vanta32Arcade, 5, true, "ARCADE ONE");
    feed (r);
    EXPECT_EQ (controller.getPresetName (5), "ARCADE ONE");
}

TEST_F (ReaderTableTest, SlotPiecesFillTheIncomingRecords)
{
    auto& controller = unitOfModel (3);
    std::array<uint8_t, CabinetSlotRecord::size> cabinet {};
    std::array<uint8_t, UserImpulseSlotRecord::size> user {};

    // The values run from 1 to 250, so byte 0 is never the 255 that marks an empty slot.
    for (size_t i = 0; i < cabinet.size(); ++i)
        cabinet[i] = (uint8_t) (i % 250 + 1);

    for (size_t i = 0; i < user.size(); ++i)
        user[i] = (uint8_t) (i + 1);

    Report r {};

    for (int piece = 0; piece < 4; ++piece)
    {
        encodeSlotPiece (r, 0, 31, piece, cabinet.data(), (int) cabinet.size());
        feed (r);
    }

    for (int piece = 0; piece < 2; ++piece)
    {
        // List 0 is the cabinets and lists 1 to 4 are the user banks, so list 4 lands in bank
        // index 3.
        encodeSlotPiece (r, 4, 127, piece, user.data(), (int) user.size());
        feed (r);
    }

    EXPECT_EQ (controller.mVantaCabinetSlotsIncoming[31].bytes, cabinet);
    EXPECT_EQ (controller.mUserImpulseSlotsIncoming[3][127].bytes, user);

    // A piece 0 that starts with 255 marks the slot empty.
    cabinet[0] = 255;
    encodeSlotPiece (r, 0, 31, 0, cabinet.data(), (int) cabinet.size());
    feed (r);

    // Only the 60 bytes of piece 0 are cleared. Byte 216 belongs to piece 3 (bytes 180 to 239) and
    // keeps its earlier value, 216 % 250 + 1 = 217.
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ (controller.mVantaCabinetSlotsIncoming[31].bytes[(size_t) i], 0);

    EXPECT_EQ (controller.mVantaCabinetSlotsIncoming[31].bytes[216], cabinet[216]);
}

TEST_F (ReaderTableTest, ListCompletionPublishesTheRecords)
{
    auto& controller = unitOfModel (3);
    std::array<uint8_t, CabinetSlotRecord::size> cabinet {};
    cabinet[0] = 1;
    cabinet[5] = 'X';
    Report r {};
    encodeSlotPiece (r, 0, 2, 0, cabinet.data(), (int) cabinet.size());
    feed (r);

    // Pieces only fill the incoming records; this event makes the reader copy them to the
    // published ones.
    encodeEvent (r, Event::listComplete, Command::everyList);
    feed (r);

    EXPECT_EQ (controller.mCabinetListReceived.load(), 1);
    EXPECT_EQ (controller.mVantaCabinetSlots[2].bytes[5], 'X');
    // Slot 2 is the only one filled, and it counts although the slots before it are empty.
    EXPECT_EQ (controller.mVantaCabinetCount.load(), 1);
    // The test never writes an 8, so the size code is filled in by the reader.
    EXPECT_EQ (controller.mVantaCabinetSlotsIncoming[2].bytes[CabinetSlotRecord::sizeCodeOffset], 8);
    EXPECT_NE (reader.listTimes[4].load(), 0);
}

TEST_F (ReaderTableTest, OutOfRangeSlotsListsAndInstancesAreDropped)
{
    auto& controller = unitOfModel (1);
    // A copy by value, so it stays a snapshot while the reader works on the controller's own
    // records.
    const auto cabinetsBefore = controller.mKRCabinetSlotsIncoming;
    std::array<uint8_t, CabinetSlotRecord::size> record {};
    record.fill (9);
    Report r {};

    encodeSlotPiece (r, 0, 50, 0, record.data(), (int) record.size());   // 50 slots: 0-49
    feed (r);
    encodeSlotPiece (r, 5, 0, 0, record.data(), (int) record.size());    // no list 5
    feed (r);
    encodeSlotPiece (r, 1, 200, 0, record.data(), (int) record.size());  // 128 slots per bank
    feed (r);
    for (size_t i = 0; i < cabinetsBefore.size(); ++i)
        ASSERT_EQ (controller.mKRCabinetSlotsIncoming[i].bytes, cabinetsBefore[i].bytes);

    // Nothing is checked after this one: the feed only has to return.
    encodeUnitPresetName (r, NameLayout::kr13, 200, false, "NOWHERE");
    feed (r);

    encodeCabinetNameEvent (r, Family::kr404, 2, "THIRD INSTANCE");
    feed (r);
    EXPECT_TRUE (reader.getCabinetName (0).isEmpty());
    EXPECT_TRUE (reader.getCabinetName (1).isEmpty());

    // A valid instance is accepted right after the bad one, which shows that the range, not the
    // event, caused the drop.
    encodeCabinetNameEvent (r, Family::kr404, 1, "B CAB");
    feed (r);
    EXPECT_EQ (reader.getCabinetName (1), "B CAB");
}

TEST_F (ReaderTableTest, MalformedReportsAreSurvived)
{
    unitOfModel (3);
    // Starting from 0.5 tells an ignored report apart from one that sets progress to 0 or 1.
    reader.setProgress (0.5f);

    Report r {};
    encodeState (r, 1, 5, 3, 0);       // no total: no progress
    feed (r);
    EXPECT_FLOAT_EQ (reader.getProgress(), 0.5f);

    // 9 of 4 would be 2.25; the progress is limited to 1.
    encodeState (r, 1, 5, 9, 4);       // more done than the total
    feed (r);
    EXPECT_FLOAT_EQ (reader.getProgress(), 1.0f);

    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    juce::Random random (42);

    for (int model : { 1, 3 })
    {
        unitOfModel (model);

        for (int i = 0; i < 2000; ++i)
        {
            for (auto& byte : r)
                byte = (uint8_t) random.nextInt (256);

            // Byte 1 is the report type. Cycling it through 0 to 13 gives each type at least 142
            // of the 2000 rounds, where random types would seldom get past the type check.
            r[1] = (uint8_t) (i % 14);
            feed (r);
        }
    }

    SUCCEED();
}

TEST_F (ReaderTableTest, KR404EventsSetTheirValues)
{
    auto& controller = unitOfModel (1);
    Report r {};

    encodeEvent (r, Event::presetSetting, 17);
    feed (r);
    EXPECT_EQ (MirrorAccess::value (93), 17);

    encodeEvent (r, Event::compareSetting, 1);
    feed (r);
    EXPECT_EQ (MirrorAccess::value (96), 1);

    // Unlike the two settings above, this value is kept in a field of the controller and not in
    // the mirror.
    encodeEvent (r, Event::switchSetting, 2);
    feed (r);
    EXPECT_EQ (controller.mCommand119Value.load(), 2);

    encodeEvent (r, Event::instance, 1);
    feed (r);
    EXPECT_EQ (controller.mCurrentInstance.load(), 1);

    encodeEvent (r, Event::unitBusy);
    feed (r);
    EXPECT_EQ (controller.mUnitBusy.load(), 1);

    reader.operationFinished = false;
    encodeState (r, 1, 4);
    feed (r);
    EXPECT_TRUE (reader.operationFinished);
}

TEST_F (ReaderTableTest, SlotRecordNamesAcrossThePieceEdgeAreReadWhole)
{
    // A record's name lies at bytes 3 to 60, and the first piece ends at byte 59: the longest
    // names end in the second piece. The program writes up to 57 bytes of UTF-8 and a zero.
    struct Case { const char* name; int productType; int list; };
    // 56 bytes fill record bytes 3 to 58, leaving byte 59 for the zero. One byte more pushes the
    // zero to byte 60, the first of the second piece.
    const juce::String ascii56 = juce::String::repeatedString ("A123456789", 5) + "F12345";
    const juce::String ascii57 = ascii56 + "6";
    // 28 two-byte characters and an x make 57 bytes but only 29 characters, so a length counted in
    // characters would go wrong here.
    const juce::String accented = juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 28) + "x";

    for (const auto& name : { ascii56, ascii57, accented })
    {
        for (const auto& c : { Case { "KR-404 user bank", 1, 1 }, Case { "Vanta user bank", 3, 2 },
                               Case { "KR-404 cabinet", 1, 0 }, Case { "Vanta cabinet", 3, 0 } })
        {
            SCOPED_TRACE (juce::String (c.name) + ", " + juce::String (name.getNumBytesAsUTF8()) + " bytes");
            // Clears the records of the case before, whose name could otherwise satisfy the check.
            MainTraitement::getInstance()->resetDeviceState();
            auto& controller = unitOfModel (c.productType);

            // The zero fill also ends the name, since the copy below leaves out the terminator.
            std::vector<uint8_t> record ((size_t) (c.list == 0 ? CabinetSlotRecord::size : UserImpulseSlotRecord::size), 0);
            record[0] = 1;
            std::memcpy (record.data() + 3, name.toRawUTF8(), name.getNumBytesAsUTF8());
            Report r {};

            // The count rounds up, so a shorter last piece is sent as well.
            for (int piece = 0; piece * recordPieceBytes < (int) record.size(); ++piece)
            {
                encodeSlotPiece (r, c.list, 4, piece, record.data(), (int) record.size());
                feed (r);
            }

            encodeEvent (r, Event::listComplete, Command::everyList);
            feed (r);

            if (c.list == 0)
            {
                const auto slot = c.productType == 1 ? controller.getKRCabinetSlot (4) : controller.getVantaCabinetSlot (4);
                EXPECT_EQ (slot.getName(), name);
            }
            else
            {
                EXPECT_EQ (controller.getUserImpulseSlot (c.list - 1, 4).getName(), name);
            }
        }
    }
}
