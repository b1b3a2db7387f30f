#pragma once

#include "usb/ReportCodec.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/** The unit's side of the protocol: its own parameters, preset slots and
    names, cabinet slots and user impulse banks, and the answers it gives to
    each host report. Not thread-safe: the server serialises calls. */
class SimUnitModel
{
public:
    enum class Model { kr404, orrel, vanta, dxr };

    struct Settings
    {
        Model model = Model::kr404;
        int linkMode = 2;
        int firmwareMajor = 3;
        int firmwareMinor = 20;      // 3.20: new enough for every model's screens
        std::string serial;      // empty: derived from the model code
        std::string name;        // string 4; empty: none
        int usedCabinets = 3;    // slots holding a cabinet, from slot 0
        int usedUserSlots = 2;   // per bank
        int busyEveryPieces = 0; // KR-404 streams: 121 after every N pieces (0: never)
        int busyPauseMs = 5;     // then 112 after this pause
        int streamEndWaitMs = 50; // a KR-404 stream whose end report does not follow gets 112 after this
    };

    /** Faults a transfer can meet. Pieces count from 0. */
    struct TransferFault
    {
        enum class Kind { none, vanishAtPiece, silentAtPiece, refuseHeader, refuseAtPiece };
        Kind kind = Kind::none;
        int piece = 0;
    };

    /** The last image that landed, byte for byte. */
    struct LandedImage
    {
        int kind = 0;
        int destinationA = 0;
        int destinationB = 0;
        std::string name;
        std::vector<uint8_t> bytes;
    };

    static constexpr int numParameters = 256;
    static constexpr int numUserBanks = 4;
    static constexpr int numUserSlots = 128;
    static constexpr int cabinetRecordSize = 217;
    static constexpr int userRecordSize = 96;

    explicit SimUnitModel (Settings settings);

    /** Handles one host report and returns the unit's answers, in order. */
    std::vector<ReportCodec::Report> handle (const ReportCodec::Report& report);

    /** The heartbeat report (counted as awaiting an acknowledgement). */
    ReportCodec::Report heartbeat();

    static bool parseModel (const std::string& text, Model& model);

    int productType() const;
    ReportCodec::Family family() const { return ReportCodec::familyOf (productType()); }
    ReportCodec::NameLayout nameLayout() const;
    int numPresetSlots() const;
    int numCabinetSlots() const;
    const Settings& getSettings() const { return settings; }

    // The unit's state, for tests to look at or prepare.
    std::array<int, numParameters> parameters {};
    std::vector<std::string> presetNames;
    std::vector<bool> presetArcade;
    std::vector<std::array<int, 2 * ReportCodec::krBlockLength>> presetBlocks;
    std::vector<std::array<uint8_t, cabinetRecordSize>> cabinetSlots;
    std::array<std::vector<std::array<uint8_t, userRecordSize>>, numUserBanks> userSlots;
    std::array<std::string, 2> cabinetNames;
    int currentInstance = 0;
    int storeMode = 0;
    /** KR-404 family: both instances' parameters as they were on entering store mode (empty outside it). */
    std::vector<int> storeEntryParameters;
    int storeSetUpRequests = 0;   // [28]: the program is about to set the store's neutral sound
    /** KR-404 family: the four meters' levels (low byte, dB) and their first LEDs, reported on
        [26] and by SimUnitServer::reportKRLevels. */
    std::array<int, 4> krLevels {};
    std::array<bool, 4> krFirstLeds {};
    ReportCodec::Report krLevelReport() const;

    // Preset slots beyond their blocks: the cabinet names each slot plays, the working preset's name
    std::vector<std::array<std::string, 2>> presetCabinetNames;
    std::string workingPresetName;
    /** A firmware package's progress reports go no further than this percent (a unit that
        restarts before it says 100). */
    int lastFirmwarePercent = 100;
    /** Fault: no answer to a preset request for this slot or any later one (-1: none). */
    int silentFromPresetSlot = -1;
    /** Fault: no end report for a block written into this slot or any later one (-1: none). */
    int unfinishedFromPresetSlot = -1;

    /** The slot that stands for the current values: 100 on the KR-404 family, 128 on the Vanta family. */
    int workingPresetSlot() const;


    // Transfers
    TransferFault transferFault;
    LandedImage landed;
    int landedCount = 0;
    int refusals = 0;
    int endReports = 0;
    std::string auditionName;
    bool vanishRequested = false;  // the server closes every connection
    bool silenceRequested = false; // the server stops sending
    bool restartRequested = false; // the server drops every connection and listens again (a unit restarting)

    /** Slots from 0 hold the family's factory cabinets in order but the last `missing`;
        a cabinet named "FOREIGN" stands at foreignSlot (none when negative). */
    void fillFactoryCabinets (int missing, int foreignSlot);

    /** Started again in the update mode (a user holding "PROGRAM"): same serial and
        presets, any transfer under way dropped, link mode 1. */
    void restartInUpdateMode();

    /** Answers that fall due with time (a busy pause, a stream without its end). */
    std::vector<ReportCodec::Report> tick (std::chrono::steady_clock::time_point now);
    std::optional<std::chrono::steady_clock::time_point> nextDeadline() const { return resumeAt; }

    /** Acknowledgements coalesce: one acknowledgement settles everything sent before it. */
    int unacknowledged = 0;
    int acknowledgements = 0;

    /** Vanta family: the signal chain a unit leaves the factory with (simulation, not arcade). */
    void applyVantaStartValues();
    /** KR-404 family: the same for both instances. */
    void applyKrStartValues();
    /** Vanta family: the slot's preset becomes the current parameters, each reported. */
    void loadPresetSlot (int slot, std::vector<ReportCodec::Report>& out);
    /** The unit's status report of its levels (0..255) and clip LEDs. */
    ReportCodec::Report levelReport (int input, int output, bool inputClip, bool outputClip) const;
    /** Vanta family: the levels of a guitar played at a normal level, at this step of the
        meters' swing; both stay below full scale, so neither clip LED lights. */
    ReportCodec::Report vantaMeterReport (int phase) const;

private:
    void emit (std::vector<ReportCodec::Report>& out, const ReportCodec::Report& report);
    void handleCommand (const ReportCodec::Report& report, std::vector<ReportCodec::Report>& out);
    void sendList (int kind, std::vector<ReportCodec::Report>& out);
    void sendPresetBlock (int slot, std::vector<ReportCodec::Report>& out);
    void sendCurrentParameters (std::vector<ReportCodec::Report>& out);
    void erasePreset (int slot);
    void movePreset (int from, int to);
    void eraseCabinet (int list, int slot);
    void moveCabinet (int list, int from, int to);
    std::vector<std::pair<int, int>> factorySetup() const;
    void applyFactorySetup();
    void sendSetupParameters (std::vector<ReportCodec::Report>& out);
    void resetPreset (int slot);
    void copyPresetOver (int from, int to);
    /** Sizes the preset memory to the installed firmware's layout. */
    void fitPresetMemory();

    void fillPresetSlots();
    void storeHostPresetBlock (const ReportCodec::Report& report, std::vector<ReportCodec::Report>& out);
    void storeHostPresetName (const ReportCodec::Report& report);
    void storePresetCabinetName (const uint8_t* args);
    /** KR-404 family: what the unit held on entering store mode comes back, reported, when it leaves. */
    void followStoreMode (int mode, std::vector<ReportCodec::Report>& out);
    void answerPresetRequest (int slot, std::vector<ReportCodec::Report>& out);
    void storeWorkingPreset (int slot, std::vector<ReportCodec::Report>& out);

    void encodeOwnDeviceInfo (ReportCodec::Report& r) const;
    void handleTransfer (const ReportCodec::Report& report, std::vector<ReportCodec::Report>& out);
    void transferHeader (const ReportCodec::Report& report, std::vector<ReportCodec::Report>& out);
    void transferPiece (const ReportCodec::Report& report, std::vector<ReportCodec::Report>& out);
    void transferEnd (std::vector<ReportCodec::Report>& out);
    bool transferFits (const ReportCodec::TransferRequest& request) const;
    bool imageSumsValid() const;
    void land (std::vector<ReportCodec::Report>& out);
    void refuse (std::vector<ReportCodec::Report>& out);
    void event (std::vector<ReportCodec::Report>& out, int code, int value = 0);
    bool streams() const;

    Settings settings;
    int pendingBlockSlot = -1;
    std::string pendingCabinetName; // Vanta family: the cabinet name of the next block


    struct Incoming
    {
        bool active = false;
        ReportCodec::TransferRequest request;
        std::vector<uint8_t> image;
        int headerReports = 0;
        int pieces = 0;
        int pieceCount = 0;
        int lastProgress = -1;
    };

    Incoming incoming;
    std::optional<std::chrono::steady_clock::time_point> resumeAt;
};
