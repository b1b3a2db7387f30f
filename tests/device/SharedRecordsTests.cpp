/*
 * Checks the plain records that hold cabinets, unit slots and devices, and the functions that read
 * and write arrays of them. Two helpers build a filled cabinet and a raw slot record; the tests
 * then copy, clear or convert these and compare the fields. Copies must share nothing with their
 * source, a cleared record must have a known value in its fields, and an array access out of range
 * must end in a default record, an append or no change. The tests need neither a unit nor a
 * controller.
 */
#include <gtest/gtest.h>

#include "device/SharedRecords.h"

#include <cstring>
#include <utility>

namespace
{
    // Gives the fields that the tests look at values unlike those of a cleared record. The
    // instrument is 0, for example, which is a real one, while a cleared record has -1.
    CabinetRecord filledCabinet()
    {
        CabinetRecord record;
        record.name = "2x12 Open Alnico";
        record.size = 5;
        record.instrument = 0;
        record.data.append ("abcd", 4);
        // dataSize is a field of its own and does not follow data, so it is set here to the 4
        // bytes appended above.
        record.dataSize = 4;
        record.header[0] = 7;
        // The escape ends before the P, which is no hexadecimal digit, so the text is the byte
        // 0x89 and three letters: 4 bytes.
        record.pictureF.append ("\x89PNG", 4);
        record.pictureC.append ("C", 1);
        record.geometry = { 1, 2, 3, 4, 5, 6, 7 };
        record.microphones = { "Dyn 57", "Ribbon 121" };
        record.categories = { "Guitar" };
        return record;
    }

    // Builds a slot as raw bytes. The name is copied without its terminating zero and must not
    // exceed nameLength, 58 bytes, or it would run into the bytes after the name field.
    CabinetSlotRecord slotRecord (uint8_t status, const char* name, uint8_t sizeCode, uint8_t kind)
    {
        CabinetSlotRecord record;
        record.bytes[0] = status;
        std::memcpy (record.bytes.data() + CabinetSlotRecord::nameOffset, name, std::strlen (name));
        record.bytes[CabinetSlotRecord::sizeCodeOffset] = sizeCode;
        record.bytes[CabinetSlotRecord::kindOffset] = kind;
        return record;
    }
}

TEST (SharedRecords, CopiesAreDeep)
{
    const CabinetRecord original = filledCabinet();

    CabinetRecord copy (original);
    copy.microphones.set (0, "Condenser 87");
    copy.categories.clear();
    copy.data.append ("ef", 2);
    // Overwrites the bytes in place, which would show in the original if both records used the
    // same buffer.
    copy.pictureF.fillWith (0);
    copy.header[0] = 9;
    copy.geometry[3] = 40;

    CabinetRecord assigned;
    // Declared first and assigned afterwards, so that the assignment operator is tested and not
    // the copy constructor again.
    assigned = original;
    assigned.name = "changed";

    EXPECT_EQ (original.microphones, juce::StringArray ({ "Dyn 57", "Ribbon 121" }));
    EXPECT_EQ (original.categories.size(), 1);
    EXPECT_EQ (original.data.getSize(), 4u);
    EXPECT_EQ (original.pictureF, juce::MemoryBlock ("\x89PNG", 4));
    EXPECT_EQ (original.header[0], 7);
    EXPECT_EQ (original.geometry[3], 4);
    EXPECT_EQ (original.name, "2x12 Open Alnico");

    CabinetInfo info;
    info.list1 = { "Dyn 57" };
    info.picture.append ("x", 1);
    CabinetInfo infoCopy (info);
    infoCopy.list1.add ("Ribbon 121");
    infoCopy.picture.setSize (0);
    EXPECT_EQ (info.list1.size(), 1);
    EXPECT_EQ (info.picture.getSize(), 1u);
}

TEST (SharedRecords, ClearedAndResetStatesAreFullyDefined)
{
    CabinetRecord record = filledCabinet();
    record.clear();
    EXPECT_TRUE (record.name.isEmpty());
    EXPECT_EQ (record.size, 0);
    EXPECT_EQ (record.instrument, -1);
    EXPECT_EQ (record.dataSize, 0);
    EXPECT_EQ (record.data.getSize(), 0u);
    EXPECT_EQ (record.pictureF.getSize(), 0u);
    EXPECT_EQ (record.pictureC.getSize(), 0u);
    EXPECT_TRUE (record.microphones.isEmpty());
    // Stops at the first byte that is not zero instead of reporting each one.
    for (auto byte : record.header)
        ASSERT_EQ (byte, 0);

    // Starts from a filled slot and sets two more fields by hand, so that reset has real values to
    // undo.
    CabinetInfo info = CabinetInfo::fromCabinetSlot (slotRecord (1, "4x12 Closed V30", 6, 1));
    info.flag2 = 1;
    info.bank = 2;
    info.reset();

    // These fields use -1 for "not set", since 0 can be a real code or index. The two flags below
    // go back to 0.
    for (int value : { info.sizeCode, info.type, info.bank, info.source, info.unitIndex,
                       info.computerIndex, info.storeValue, info.position })
        EXPECT_EQ (value, -1);

    EXPECT_EQ (info.flag, 0);
    EXPECT_EQ (info.flag2, 0);
    EXPECT_TRUE (info.name.isEmpty());
    EXPECT_TRUE (info.sizeName.isEmpty());
}

TEST (SharedRecords, CabinetInfoFromUnitSlot)
{
    struct Case { uint8_t sizeCode; int expectedCode; const char* expectedSizeName; };
    // Codes above 22 are brought down to 22 along with the name: 200 and 255 both give code 22 and
    // " -- ".
    const Case cases[] = {
        { 6,   6,  "4x12" },
        { 8,   8,  "ERR" },   // a real size name, not a failure
        { 21,  21, "4x15" },
        { 22,  22, " -- " },  // past the names: the catch-all
        { 200, 22, " -- " },
        { 255, 22, " -- " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.sizeCode);
        const auto info = CabinetInfo::fromCabinetSlot (slotRecord (1, "1x12 Open Alnico", c.sizeCode, 1));
        EXPECT_EQ (info.sizeCode, c.expectedCode);
        EXPECT_EQ (info.sizeName, juce::String (c.expectedSizeName));
        EXPECT_EQ (info.name, "1x12 Open Alnico");
        EXPECT_EQ (info.type, 1);
        EXPECT_EQ (info.flag, 1);
        EXPECT_EQ (info.source, CabinetInfo::sourceUnit);
    }
}

TEST (SharedRecords, SlotRecordNamesAndStatus)
{
    // A name that fills all 58 bytes has no terminating zero and must not run into the size byte.
    const juce::String fullName = juce::String::repeatedString ("N", CabinetSlotRecord::nameLength);
    EXPECT_EQ (slotRecord (1, fullName.toRawUTF8(), 5, 0).getName(), fullName);

    // Bytes above 127 become characters, not an invalid text.
    EXPECT_EQ (slotRecord (1, "Caf\xe9", 5, 0).getName(), juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9")));

    // Both 0 and 255 mark a free slot; other status values, such as 1 and 2, mean that it is used.
    struct Case { uint8_t status; bool used; };
    for (const auto& c : { Case { 0, false }, Case { 255, false }, Case { 1, true }, Case { 2, true } })
        EXPECT_EQ (slotRecord (c.status, "x", 0, 0).isUsed(), c.used) << (int) c.status;

    UserImpulseSlotRecord user;
    std::memcpy (user.bytes.data() + UserImpulseSlotRecord::nameOffset, "My IR", 5);
    // The name is already in place but the status byte is still 0: the status alone decides
    // whether a slot is used.
    EXPECT_FALSE (user.isUsed());
    user.bytes[0] = 1;
    EXPECT_TRUE (user.isUsed());
    EXPECT_EQ (user.getName(), "My IR");
    user.bytes[0] = 255;
    EXPECT_FALSE (user.isUsed());
}

TEST (RecordArrays, ReadsAreCopiesAndOutOfRangeReadsAreDefaults)
{
    juce::Array<CabinetRecord> cabinets;
    // An empty array has no last record, so the answer is a default one.
    EXPECT_TRUE (getLastRecord (cabinets).name.isEmpty());

    cabinets.add (filledCabinet());

    // With one cabinet in the array only index 0 is valid; -1 and 1 are its nearest neighbours on
    // either side.
    for (int index : { -1, 1, 1000 })
    {
        const auto record = getRecord (cabinets, index);
        EXPECT_TRUE (record.name.isEmpty()) << index;
        EXPECT_EQ (record.pictureF.getSize(), 0u) << index;
        EXPECT_EQ (record.instrument, -1) << index;
    }

    auto copy = getRecord (cabinets, 0);
    copy.microphones.clear();
    EXPECT_EQ (cabinets.getReference (0).microphones.size(), 2);

    juce::Array<USBDeviceEntry> devices;
    EXPECT_EQ (getRecord (devices, 0).deviceType, 0);
    EXPECT_TRUE (getRecord (devices, 0).serial.isEmpty());
    EXPECT_EQ (getRecord (devices, 0).seen, 0);

    juce::Array<std::pair<int, int>> pairs;
    // The array functions are not tied to the records: a pair of ints comes back as its default
    // value, two zeros.
    EXPECT_EQ (getLastRecord (pairs), std::make_pair (0, 0));
}

TEST (RecordArrays, WritesReplaceAppendOrAreIgnored)
{
    struct Case { int index; juce::StringArray expected; };
    // Each case starts again from the two records "a" and "b", so 0 and 1 replace, 2 and above
    // append, and a negative index changes nothing.
    const Case cases[] = {
        { 0,   { "new", "b" } },
        { 1,   { "a", "new" } },
        { 2,   { "a", "b", "new" } },   // at the end: appended
        { 50,  { "a", "b", "new" } },   // past the end: appended, no gap
        { -1,  { "a", "b" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        juce::Array<CabinetInfo> infos;

        for (auto* name : { "a", "b" })
        {
            CabinetInfo info;
            info.name = name;
            infos.add (info);
        }

        CabinetInfo replacement;
        replacement.name = "new";
        setRecord (infos, c.index, replacement);

        juce::StringArray names;
        for (const auto& info : infos)
            names.add (info.name);

        EXPECT_EQ (names, c.expected);
        // After a write at 0 or -1 the last record is still "b"; in the other cases it is "new".
        EXPECT_EQ (getLastRecord (infos).name, c.expected[c.expected.size() - 1]);
    }
}
