#pragma once

#include "usb/hid/HidDevice.h"

#include <array>
#include <cstdint>
#include <string>

/** The wire format between the program and the unit: every message is one
    65-byte report (byte 0 report ID 0, byte 1 message type, 63 payload bytes).
    The program and the simulated unit both build and read reports here; no
    other code knows byte positions. */
namespace ReportCodec
{
    using Report = hid::ReportBuffer;

    constexpr int reportSize = hid::reportSize;
    constexpr int payloadSize = reportSize - 2;

    enum class Family { none, kr404, vanta };

    /** Models 1 and 6 are the KR-404 family, 3 and 4 the Vanta family. */
    Family familyOf (int productType) noexcept;

    constexpr int krBlockLength = 39;
    constexpr int vantaBlockLength = 35;
    constexpr int krParametersPerInstance = 39;
    constexpr int currentParametersSlot = 100;
    constexpr int cabinetNameLength = 58;
    constexpr int recordPieceBytes = 60;
    constexpr int numStatusValues = 22;

    namespace Type
    {
        constexpr uint8_t parameter = 1;
        constexpr uint8_t presetBlock = 2;
        constexpr uint8_t presetName = 3;
        constexpr uint8_t command = 4; // host to unit; from the unit the same type carries events
        constexpr uint8_t status = 5;
        constexpr uint8_t slotPiece = 6;
        constexpr uint8_t listCount = 7;
        constexpr uint8_t state = 8;
        constexpr uint8_t deviceInfo = 11;
        constexpr uint8_t transferHeader = 110;
        constexpr uint8_t transferData = 111;
        constexpr uint8_t transferEnd = 112;
        constexpr uint8_t acknowledgement = 126;
        constexpr uint8_t heartbeat = 127;
    }

    namespace Command
    {
        constexpr uint8_t linkOpen = 1;
        constexpr uint8_t firmwareUpdate = 3;
        constexpr uint8_t requestList = 8;
        constexpr uint8_t requestNames = 9;
        constexpr uint8_t requestState1 = 10;
        constexpr uint8_t requestState2 = 11;
        constexpr uint8_t operationDone = 14;
        constexpr uint8_t presetCabinetName = 15;
        constexpr uint8_t requestState3 = 22;
        constexpr uint8_t requestState4 = 23;
        constexpr uint8_t requestState5 = 24;
        constexpr uint8_t storeMode = 25;
        constexpr uint8_t storeSetUp = 28;
        constexpr uint8_t krLinkOpen = 100;
        constexpr uint8_t presetSetting = 101;
        constexpr uint8_t presetCopy = 103;
        constexpr uint8_t presetMove = 104;
        constexpr uint8_t presetErase = 105;
        constexpr uint8_t presetRequest = 107;
        constexpr uint8_t cabinetErase = 108;
        constexpr uint8_t cabinetMove = 109;
        constexpr uint8_t presetSaved = 115;
        constexpr uint8_t compareSetting = 116;
        constexpr uint8_t switchSetting = 119;
        constexpr uint8_t selectInstance = 120;

        constexpr uint8_t everyList = 7;
    }

    namespace Event
    {
        constexpr uint8_t operationFinished = 13;
        constexpr uint8_t cabinetName = 15;
        constexpr uint8_t listComplete = 16;
        constexpr uint8_t presetSetting = 101;
        constexpr uint8_t transferStepAck = 112;
        constexpr uint8_t transferAborted = 113;
        constexpr uint8_t compareSetting = 116;
        constexpr uint8_t switchSetting = 119;
        constexpr uint8_t instance = 120;
        constexpr uint8_t unitBusy = 121;
        constexpr uint8_t presetSettingChanged = 122;
    }

    /** Parameter numbers that travel in other message types. */
    constexpr int firstCommandParameter = 100;
    constexpr int lastCommandParameter = 127;
    constexpr int acknowledgementParameter = 126;
    constexpr int acknowledgementValue = 6;

    inline uint8_t messageType (const Report& r) noexcept { return r[1]; }

    //==============================================================================
    // Host to unit

    /** Parameter request: 100-127 go as a command (126 as the acknowledgement), others as type 1. */
    void encodeParameter (Report& r, int number, int value);

    /** Command message (code first). False, and the report untouched, when it does not fit. */
    bool encodeCommand (Report& r, const uint8_t* message, int length);

    void encodePresetBlock (Report& r, int slot, int finalFlag, const int* values, int count);
    void encodePresetName (Report& r, int slot, const uint8_t* characters, int count);
    void encodeSlotRequest (Report& r, int code, int a, int b, int c);

    struct HostParameter { int number = 0; int value = 0; };
    struct HostCommand { int code = 0; const uint8_t* arguments = nullptr; };
    struct HostPresetBlock { int slot = 0; int finalFlag = 0; std::array<int, krBlockLength> values {}; };
    struct HostPresetName { int slot = 0; std::string name; };

    HostParameter decodeHostParameter (const Report& r);
    HostCommand decodeHostCommand (const Report& r);
    HostPresetBlock decodeHostPresetBlock (const Report& r, int count);
    HostPresetName decodeHostPresetName (const Report& r, int maxChars);
    bool isAcknowledgement (const Report& r) noexcept;

    //==============================================================================
    // Unit to host

    /** How a preset name report is laid out, by family and firmware. */
    enum class NameLayout { kr13, vanta12, vanta32, vanta32Arcade };

    NameLayout nameLayoutFor (Family family, int firmwareMajor, int firmwareMinor) noexcept;
    int nameLength (NameLayout layout) noexcept;
    /** The slot whose name completes the list. */
    int lastNameSlot (NameLayout layout) noexcept;

    struct Parameter { int number = 0; int value = 0; };
    struct PresetBlock { int slot = 0; int part = 0; std::array<int, krBlockLength> values {}; };
    struct PresetName { int slot = 0; bool arcade = false; std::string name; };
    struct EventMessage { int code = 0; int value = 0; int instance = 0; std::string cabinetName; };
    struct SlotPiece { int list = 0; int slot = 0; int piece = 0; const uint8_t* data = nullptr; };
    struct ListCount { int first = 0; int second = 0; };
    struct StateMessage { int kind = 0; int code = 0; int done = 0; int total = 0; };
    struct DeviceInfo { int linkMode = 0; std::array<uint8_t, 4> version {}; int model = 0; int extraByte = 0; };
    struct StatusValue { int index = 0; int value = 0; };
    struct StatusValues { int count = 0; std::array<StatusValue, 16> values {}; };

    void encodeUnitParameter (Report& r, int number, int value);
    void encodeUnitPresetBlock (Report& r, Family family, int slot, int part, const int* values);
    void encodeUnitPresetName (Report& r, NameLayout layout, int slot, bool arcade, const std::string& name);
    void encodeEvent (Report& r, int code, int value = 0);
    void encodeCabinetNameEvent (Report& r, Family family, int instance, const std::string& name);
    void encodeStatus (Report& r, Family family, const int* valuesByIndex);
    /** Piece n of a record: record bytes 60n.. (zeros past the record's end). */
    void encodeSlotPiece (Report& r, int list, int slot, int piece, const uint8_t* record, int recordLength);
    void encodeListCount (Report& r, int first, int second);
    void encodeState (Report& r, int kind, int code, int done = 0, int total = 0);
    void encodeDeviceInfo (Report& r, const DeviceInfo& info);
    void encodeHeartbeat (Report& r);

    /** KR-404 values are signed bytes on the wire, Vanta values unsigned. */
    Parameter decodeParameter (const Report& r, Family family);
    PresetBlock decodePresetBlock (const Report& r, Family family);
    PresetName decodePresetName (const Report& r, NameLayout layout);
    EventMessage decodeEvent (const Report& r, Family family);
    StatusValues decodeStatus (const Report& r, Family family);
    SlotPiece decodeSlotPiece (const Report& r);
    ListCount decodeListCount (const Report& r);
    StateMessage decodeState (const Report& r);
    DeviceInfo decodeDeviceInfo (const Report& r, Family family);

    /** Stores a piece into a record: bytes past the record's end are dropped,
        and a piece 0 starting with 0 or 255 marks the slot empty (zeros). */
    void storeSlotPiece (const SlotPiece& piece, uint8_t* record, int recordLength);

    //==============================================================================
    // Transfers of images (firmware, cabinets, user impulses)

    namespace Transfer
    {
        constexpr int firstFirmwareImage = 1;
        constexpr int secondFirmwareImage = 2;
        constexpr int firmwarePackage = 4;
        constexpr int cabinet = 5;
        constexpr int userImpulse = 6;

        constexpr int pieceBytes = 60;
        constexpr int nameChars = 10;
        constexpr int headerChunkBytes = 61;
        constexpr int firstHeaderChunkBytes = 55;

        /** Bytes at the start of the image that travel in the header step: 0, 19, 216 or 95;
            -1 for a kind that is not a transfer. */
        int headerLength (int kind) noexcept;

        /** Header reports of the kind: the header, then its continuations. */
        int headerReportCount (int kind) noexcept;

        /** Data pieces of an image of that size: the bytes behind the header in 60-byte pieces. */
        int pieceCount (int kind, int size) noexcept;

        bool isFirmwareImage (int kind) noexcept;

        /** The version in a firmware file name: after the prefix up to the last "_",
            and after the last "_"; leading digits each, 0 when there are none. */
        void versionFromName (const std::string& name, const std::string& prefix, int& major, int& minor);
    }

    struct TransferRequest
    {
        int kind = 0;
        int size = 0;
        int destinationA = 0;
        int destinationB = 0;
        std::string name;
    };

    /** Header report n of a transfer (0 the header, then the continuations of kinds 5 and 6).
        The image is the whole image; productType picks the firmware header's layout. */
    void encodeTransferHeader (Report& r, const TransferRequest& request, const uint8_t* image, int piece, int productType);
    /** Data piece i; kinds 4-6 pad a short last piece with zeros. */
    void encodeTransferData (Report& r, const TransferRequest& request, const uint8_t* image, int piece);
    void encodeTransferEnd (Report& r);

    /** What the unit reads from a header report. For a continuation, bytes holds the
        image bytes it carries; for a first header of kinds 4-6, image bytes 0..; for
        firmware images, the name's characters and the model 6 version. */
    struct TransferHeader
    {
        bool continuation = false;
        int piece = 0;
        TransferRequest request;
        int firmwareMajor = 0;
        int firmwareMinor = 0;
        const uint8_t* bytes = nullptr;
        int count = 0;
    };

    TransferHeader decodeTransferHeader (const Report& r, int productType);
    /** The 60 bytes of a data piece. */
    const uint8_t* transferData (const Report& r) noexcept;
}
