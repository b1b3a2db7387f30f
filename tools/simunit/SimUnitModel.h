#pragma once

#include "usb/ReportCodec.h"

#include <array>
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

    // Preset slots beyond their blocks: the cabinet names each slot plays, the working preset's name
    std::vector<std::array<std::string, 2>> presetCabinetNames;
    std::string workingPresetName;
    /** Fault: no answer to a preset request for this slot or any later one (-1: none). */
    int silentFromPresetSlot = -1;

    /** The slot that stands for the current values: 100 on the KR-404 family, 128 on the Vanta family. */
    int workingPresetSlot() const;

        /** Acknowledgements coalesce: one acknowledgement settles everything sent before it. */
    int unacknowledged = 0;
    int acknowledgements = 0;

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

    void fillPresetSlots();
    void storeHostPresetBlock (const ReportCodec::Report& report, std::vector<ReportCodec::Report>& out);
    void storeHostPresetName (const ReportCodec::Report& report);
    void storePresetCabinetName (const uint8_t* args);
    void answerPresetRequest (int slot, std::vector<ReportCodec::Report>& out);
    void storeWorkingPreset (int slot, std::vector<ReportCodec::Report>& out);

    Settings settings;
    int pendingBlockSlot = -1;
    std::string pendingCabinetName; // Vanta family: the cabinet name of the next block
};
