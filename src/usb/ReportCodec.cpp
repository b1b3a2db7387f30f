/*
 * Turns messages into report bytes and back, for both directions of the link. Each encoder sets
 * the type through begin and then fills the payload bytes its message uses; the matching decoder
 * reads the same positions, but does not check the type, so callers pick the decoder by
 * messageType first. Where the two families or the firmware versions differ, the Family or
 * NameLayout argument selects the layout and must be the same on both sides. Nothing is kept
 * between calls.
 */
#include "usb/ReportCodec.h"

#include <algorithm>
#include <cstring>

namespace ReportCodec
{
    namespace
    {
        // Byte positions of the report
        constexpr int typeByte = 1;
        constexpr int firstPayloadByte = 2;

        constexpr int deviceInfoVersionByte = 3;
        constexpr int deviceInfoModelByte = 7;
        constexpr int deviceInfoExtraByte = 16;

        constexpr int slotPieceDataByte = 5;
        constexpr int krCabinetNameByte = 5;
        constexpr int vantaCabinetNameByte = 3;

        // Negative numbers travel as two's complement: -3 becomes 253, which a signed decode turns
        // back into -3. Larger numbers lose their high bits, so 300 becomes 44.
        constexpr uint8_t lowByte (int value) noexcept { return (uint8_t) (value & 0xff); }

        // Sets the type byte only. Bytes an encoder does not write keep their old content, so a
        // report must start out zeroed if its unused bytes are to be zero.
        void begin (Report& r, uint8_t type)
        {
            r[typeByte] = type;
        }

        // Ends at the first zero byte, after maxChars or at the end of the report, so a name that
        // fills its whole field needs no terminator.
        std::string readText (const Report& r, int first, int maxChars)
        {
            std::string text;

            for (int i = 0; i < maxChars && first + i < reportSize; ++i)
            {
                const auto c = r[(size_t) (first + i)];

                if (c == 0)
                    break;

                text += (char) c;
            }

            return text;
        }

        // Longer text is cut at maxChars. Shorter text is padded with zeros, which both ends it
        // for readText and removes what the field held before.
        void writeText (Report& r, int first, int maxChars, const std::string& text)
        {
            for (int i = 0; i < maxChars && first + i < reportSize; ++i)
                r[(size_t) (first + i)] = i < (int) text.size() ? (uint8_t) text[(size_t) i] : 0;
        }

        // Status value k sits at report byte k + 2.
        constexpr int krStatusIndices[] = { 0, 2, 4, 6, 8, 9, 10, 11, 12, 13, 14, 15, 20, 21 };
        constexpr int vantaStatusIndices[] = { 0, 1, 2, 3, 5 };
        // From this index on the byte is signed: 246 at index 8 means -10, while at index 6 it
        // stays 246.
        constexpr int krFirstSignedStatus = 8;
    }

    Family familyOf (int productType) noexcept
    {
        switch (productType)
        {
            case 1: case 6: return Family::kr404;
            case 3: case 4: return Family::vanta;
            default:        return Family::none;
        }
    }

    //==============================================================================
    void encodeParameter (Report& r, int number, int value)
    {
        // Must be tested before the range, since 126 also lies within 100-127 and would otherwise
        // go out as a command.
        if (number == acknowledgementParameter)
            begin (r, Type::acknowledgement);
        else if (number >= firstCommandParameter && number <= lastCommandParameter)
            begin (r, Type::command);
        else
            begin (r, Type::parameter);

        r[2] = lowByte (number);
        r[3] = lowByte (value);
    }

    bool encodeCommand (Report& r, const uint8_t* message, int length)
    {
        // At most 63 bytes fit behind the type byte; the check comes before begin, so a refused
        // message leaves the report as it was.
        if (length <= 0 || length > payloadSize)
            return false;

        begin (r, Type::command);
        std::memcpy (r.data() + firstPayloadByte, message, (size_t) length);
        return true;
    }

    void encodePresetBlock (Report& r, int slot, int finalFlag, const int* values, int count)
    {
        begin (r, Type::presetBlock);
        r[2] = lowByte (slot);
        r[3] = lowByte (finalFlag);

        // Values past the 39th are dropped; the last one kept lands at byte 42.
        for (int i = 0; i < std::min (count, krBlockLength); ++i)
            r[(size_t) (4 + i)] = lowByte (values[i]);
    }

    void encodePresetName (Report& r, int slot, const uint8_t* characters, int count)
    {
        begin (r, Type::presetName);
        r[2] = lowByte (slot);

        // The slot takes one payload byte, which leaves 62 for characters, up to byte 64. No
        // padding is added after a shorter name.
        for (int i = 0; i < std::min (count, payloadSize - 1); ++i)
            r[(size_t) (3 + i)] = characters[i];
    }

    void encodeSlotRequest (Report& r, int code, int a, int b, int c)
    {
        begin (r, Type::command);
        r[2] = lowByte (code);
        r[3] = lowByte (a);
        r[4] = lowByte (b);
        r[5] = lowByte (c);
    }

    HostParameter decodeHostParameter (const Report& r) { return { r[2], r[3] }; }
    // The arguments pointer leads into the report itself, so the report must outlive the result
    // and stay unchanged while it is used.
    HostCommand decodeHostCommand (const Report& r) { return { r[2], r.data() + 3 }; }

    HostPresetBlock decodeHostPresetBlock (const Report& r, int count)
    {
        HostPresetBlock block;
        block.slot = r[2];
        block.finalFlag = r[3];

        // Bytes are taken as unsigned, so a -3 encoded by the host appears here as 253. Entries
        // from count on stay 0.
        for (int i = 0; i < std::min (count, krBlockLength); ++i)
            block.values[(size_t) i] = r[(size_t) (4 + i)];

        return block;
    }

    HostPresetName decodeHostPresetName (const Report& r, int maxChars)
    {
        return { r[2], readText (r, 3, maxChars) };
    }

    bool isAcknowledgement (const Report& r) noexcept
    {
        return r[1] == Type::acknowledgement && r[2] == acknowledgementParameter && r[3] == acknowledgementValue;
    }

    //==============================================================================
    NameLayout nameLayoutFor (Family family, int major, int minor) noexcept
    {
        if (family != Family::vanta)
            return NameLayout::kr13;

        // Two digits are reserved for the minor number: 2.28 gives 228 and 12 characters, 2.29
        // gives 229 and 32 characters, and 3.11 gives 311, the first version with the arcade byte.
        const int version = major * 100 + minor;

        if (version < 229)
            return NameLayout::vanta12;

        return version < 311 ? NameLayout::vanta32 : NameLayout::vanta32Arcade;
    }

    int nameLength (NameLayout layout) noexcept
    {
        switch (layout)
        {
            case NameLayout::kr13:    return 13;
            case NameLayout::vanta12: return 12;
            default:                  return 32;
        }
    }

    int lastNameSlot (NameLayout layout) noexcept
    {
        return (layout == NameLayout::kr13 || layout == NameLayout::vanta12) ? 99 : 127;
    }

    // Unlike encodeParameter, this keeps type 1 for every number: 101 from the unit is still a
    // parameter, not a command.
    void encodeUnitParameter (Report& r, int number, int value)
    {
        begin (r, Type::parameter);
        r[2] = lowByte (number);
        r[3] = lowByte (value);
    }

    void encodeUnitPresetBlock (Report& r, Family family, int slot, int part, const int* values)
    {
        begin (r, Type::presetBlock);
        r[2] = lowByte (slot);

        if (family == Family::kr404)
        {
            r[3] = lowByte (part);

            for (int i = 0; i < krBlockLength; ++i)
                r[(size_t) (4 + i)] = lowByte (values[i]);
        }
        else
        {
            // This layout has no part byte, so the values start one byte earlier than in the
            // KR-404 block and part is ignored.
            for (int i = 0; i < vantaBlockLength; ++i)
                r[(size_t) (3 + i)] = lowByte (values[i]);
        }
    }

    void encodeUnitPresetName (Report& r, NameLayout layout, int slot, bool arcade, const std::string& name)
    {
        begin (r, Type::presetName);
        r[2] = lowByte (slot);

        if (layout == NameLayout::vanta32Arcade)
        {
            // The flag takes the byte where the other layouts begin the name, which moves the name
            // to byte 4. Reading with the wrong layout would therefore shift the text by one
            // character.
            r[3] = arcade ? 1 : 0;
            writeText (r, 4, nameLength (layout), name);
        }
        else
        {
            writeText (r, 3, nameLength (layout), name);
        }
    }

    void encodeEvent (Report& r, int code, int value)
    {
        begin (r, Type::command);
        r[2] = lowByte (code);
        r[3] = lowByte (value);
    }

    void encodeCabinetNameEvent (Report& r, Family family, int instance, const std::string& name)
    {
        begin (r, Type::command);
        r[2] = Event::cabinetName;

        if (family == Family::kr404)
        {
            // Byte 3 is not written in this layout; the name follows the instance and fills bytes
            // 5-62.
            r[4] = lowByte (instance);
            writeText (r, krCabinetNameByte, cabinetNameLength, name);
        }
        else
        {
            writeText (r, vantaCabinetNameByte, cabinetNameLength, name);
        }
    }

    void encodeStatus (Report& r, Family family, const int* valuesByIndex)
    {
        begin (r, Type::status);

        // All 22 values go out at bytes 2-23 for both families, and decodeStatus picks the ones
        // that apply. The array must therefore hold 22 entries.
        for (int k = 0; k < numStatusValues; ++k)
            r[(size_t) (k + 2)] = lowByte (valuesByIndex[k]);

        (void) family;
    }

    void encodeSlotPiece (Report& r, int list, int slot, int piece, const uint8_t* record, int recordLength)
    {
        begin (r, Type::slotPiece);
        r[2] = lowByte (list);
        r[3] = lowByte (slot);
        r[4] = lowByte (piece);

        for (int j = 0; j < recordPieceBytes; ++j)
        {
            // For a record of 130 bytes, piece 2 covers offsets 120-179: the first 10 bytes come
            // from the record and the other 50 are zeros. The 60 bytes end exactly at the last
            // byte of the report.
            const int offset = piece * recordPieceBytes + j;
            r[(size_t) (slotPieceDataByte + j)] = offset < recordLength ? record[offset] : 0;
        }
    }

    void encodeListCount (Report& r, int first, int second)
    {
        begin (r, Type::listCount);
        r[2] = lowByte (first);
        r[3] = lowByte (second);
    }

    void encodeState (Report& r, int kind, int code, int done, int total)
    {
        begin (r, Type::state);
        r[2] = lowByte (kind);
        r[3] = lowByte (code);
        r[4] = lowByte (done);
        r[5] = lowByte (total);
    }

    void encodeDeviceInfo (Report& r, const DeviceInfo& info)
    {
        begin (r, Type::deviceInfo);
        r[2] = lowByte (info.linkMode);

        for (size_t i = 0; i < info.version.size(); ++i)
            r[deviceInfoVersionByte + i] = info.version[i];

        r[deviceInfoModelByte] = lowByte (info.model);
        r[deviceInfoExtraByte] = lowByte (info.extraByte);
    }

    void encodeHeartbeat (Report& r)
    {
        begin (r, Type::heartbeat);
    }

    //==============================================================================
    Parameter decodeParameter (const Report& r, Family family)
    {
        // Byte 253 is -3 for a KR-404 and 253 for the Vanta family.
        const int value = family == Family::kr404 ? (int) (int8_t) r[3] : (int) r[3];
        return { r[2], value };
    }

    PresetBlock decodePresetBlock (const Report& r, Family family)
    {
        PresetBlock block;
        block.slot = r[2];

        if (family == Family::kr404)
        {
            block.part = r[3];

            for (int i = 0; i < krBlockLength; ++i)
                block.values[(size_t) i] = r[(size_t) (4 + i)];
        }
        else
        {
            // Only 35 of the 39 entries are filled; the last four stay 0, as does part.
            for (int i = 0; i < vantaBlockLength; ++i)
                block.values[(size_t) i] = r[(size_t) (3 + i)];
        }

        return block;
    }

    PresetName decodePresetName (const Report& r, NameLayout layout)
    {
        PresetName name;
        name.slot = r[2];

        if (layout == NameLayout::vanta32Arcade)
        {
            name.arcade = r[3] != 0;
            name.name = readText (r, 4, nameLength (layout));
        }
        else
        {
            name.name = readText (r, 3, nameLength (layout));
        }

        return name;
    }

    EventMessage decodeEvent (const Report& r, Family family)
    {
        EventMessage event;
        event.code = r[2];
        // In a Vanta cabinet name event this same byte is the first character of the name, so
        // value carries no meaning of its own there.
        event.value = r[3];

        if (event.code == Event::cabinetName)
        {
            if (family == Family::kr404)
            {
                event.instance = r[4];
                event.cabinetName = readText (r, krCabinetNameByte, cabinetNameLength);
            }
            else
            {
                event.cabinetName = readText (r, vantaCabinetNameByte, cabinetNameLength);
            }
        }

        return event;
    }

    StatusValues decodeStatus (const Report& r, Family family)
    {
        StatusValues result;

        // The entries are packed in list order and keep their status index, so callers must go by
        // index rather than position. The lists give 14 or 5 entries, within the room for 16;
        // Family::none gives a count of 0.
        auto add = [&] (int k, int value) { result.values[(size_t) result.count++] = { k, value }; };

        if (family == Family::kr404)
        {
            for (int k : krStatusIndices)
                add (k, k >= krFirstSignedStatus ? (int) (int8_t) r[(size_t) (k + 2)] : (int) r[(size_t) (k + 2)]);
        }
        else if (family == Family::vanta)
        {
            for (int k : vantaStatusIndices)
                add (k, r[(size_t) (k + 2)]);
        }

        return result;
    }

    SlotPiece decodeSlotPiece (const Report& r)
    {
        // The data pointer leads into the report, so the piece must be stored before that buffer
        // is reused for another read.
        return { r[2], r[3], r[4], r.data() + slotPieceDataByte };
    }

    ListCount decodeListCount (const Report& r) { return { r[2], r[3] }; }
    StateMessage decodeState (const Report& r) { return { r[2], r[3], r[4], r[5] }; }

    DeviceInfo decodeDeviceInfo (const Report& r, Family family)
    {
        DeviceInfo info;
        info.linkMode = r[2];

        for (size_t i = 0; i < info.version.size(); ++i)
            info.version[i] = r[deviceInfoVersionByte + i];

        info.model = r[deviceInfoModelByte];
        // For other families the byte is ignored and 0 is reported, whatever the unit sent.
        info.extraByte = family == Family::kr404 ? r[deviceInfoExtraByte] : 0;
        return info;
    }

    void storeSlotPiece (const SlotPiece& piece, uint8_t* record, int recordLength)
    {
        // Both empty marks end up as zeros, so a record has a single form for an empty slot. Only
        // piece 0 is judged this way; a later piece that starts with 0 or 255 is ordinary data.
        const bool emptySlot = piece.piece == 0 && (piece.data[0] == 0 || piece.data[0] == 255);

        for (int j = 0; j < recordPieceBytes; ++j)
        {
            const int offset = piece.piece * recordPieceBytes + j;

            // With a record of 100 bytes, piece 1 starts at offset 60, so its first 40 bytes are
            // stored and the remaining 20 are dropped.
            if (offset < recordLength)
                record[offset] = emptySlot ? 0 : piece.data[j];
        }
    }
}
