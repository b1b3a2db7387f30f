/*
 * Plays the device's end of the report protocol. The constructor fills parameters, presets,
 * cabinets and user banks with predictable values; handle() then takes one host report at a time,
 * changes that state and returns the answers in sending order. Commands pass through handleCommand
 * to list, preset and cabinet helpers, which append to the same output vector through emit(), so
 * the count of unacknowledged reports grows with it. The preset vectors run in parallel by slot
 * number and must be resized and shifted together. Slot counts depend on model and firmware, so
 * they are worked out from the settings on demand.
 */
#include "SimUnitModel.h"
#include "SimUnitUnitSide.h"

#include <algorithm>
#include <cstring>

namespace
{
    using namespace ReportCodec;

    constexpr int cabinetNameOffset = 3;
    constexpr int sizeCodeOffset = 61;
    constexpr int userNameOffset = 3;
    constexpr int listStatusEmpty = 0;
    constexpr uint8_t userSlotInUse = 1;
    constexpr uint8_t cabinetStored = 1;
    constexpr int vantaParameterCount = 50;
    constexpr int vantaPresetParameter = 38;
    constexpr int stateFinishedKind = 1;
    constexpr int stateFinishedCode = 3;

    // The name is cut off at the end of the record and gets no terminator of its own; the bytes
    // after it keep what they held, which is zero in a freshly sized record. "CAB 0" at offset 3
    // fills bytes 3 to 7.
    template <size_t N>
    void writeName (std::array<uint8_t, N>& record, int offset, const std::string& name)
    {
        for (size_t i = 0; i < name.size() && offset + i < N; ++i)
            record[(size_t) offset + i] = (uint8_t) name[i];
    }

    // Closes the gap at the slot and adds a blank at the end, so the vector keeps its size. The
    // slot must be a valid index, because erasing at end() is undefined; the callers check the
    // upper bound.
    template <typename Vector>
    void shiftOut (Vector& items, int slot, typename Vector::value_type emptyItem)
    {
        items.erase (items.begin() + slot);
        items.push_back (emptyItem);
    }

    // Counterpart of shiftOut: the insertion makes the vector one too long and dropping the last
    // item restores its size. Right after shiftOut the dropped item is the blank just added, so no
    // stored item is lost.
    template <typename Vector>
    void shiftIn (Vector& items, int slot, typename Vector::value_type item)
    {
        items.insert (items.begin() + slot, item);
        items.pop_back();
    }
}

// The order of steps matters: the start values at the end overwrite part of the seeded parameters,
// and fillPresetSlots reads presetArcade on the Vanta family, so the arcade flags must be set
// before it runs.
SimUnitModel::SimUnitModel (Settings s) : settings (std::move (s))
{
    if (settings.serial.empty())
    {
        // A one-digit code is padded to two digits, so product type 6 gives "0612345".
        const int code = productType();
        settings.serial = std::string (code < 10 ? "0" : "") + std::to_string (code) + "12345";
    }

    // A repeating pattern within 0..30 that makes neighbouring parameters differ: number 4 gets
    // 28, number 5 gets 35 % 31 = 4.
    for (int i = 0; i < numParameters; ++i)
        parameters[(size_t) i] = (i * 7) % 31;

    applyFactorySetup();

    const int slots = numPresetSlots();
    presetNames.resize ((size_t) slots);
    presetArcade.resize ((size_t) slots);
    presetBlocks.resize ((size_t) slots);

    for (int i = 0; i < slots; ++i)
    {
        presetNames[(size_t) i] = "PRESET " + std::to_string (i);
        presetArcade[(size_t) i] = (i % 5) == 4;

        // Alternating 0 and 1 as a first fill; on the KR-404 family fillPresetSlots replaces the
        // values of both instances.
        for (size_t k = 0; k < presetBlocks[(size_t) i].size(); ++k)
            presetBlocks[(size_t) i][k] = (int) ((i + k) % 2);
    }

    cabinetSlots.resize ((size_t) numCabinetSlots());

    // The setting may ask for more cabinets than the model holds, so the loop also stops at the
    // capacity. The slots after the used ones stay all zero.
    for (int i = 0; i < settings.usedCabinets && i < numCabinetSlots(); ++i)
    {
        auto& record = cabinetSlots[(size_t) i];
        record[0] = cabinetStored;
        writeName (record, cabinetNameOffset, "CAB " + std::to_string (i));
        record[sizeCodeOffset] = 2;
        record[cabinetRecordSize - 1] = (uint8_t) (0xA0 + i); // the record's last byte travels in piece 3
        describeCabinet (record, i);
    }

    for (int bank = 0; bank < numUserBanks; ++bank)
    {
        userSlots[(size_t) bank].resize (numUserSlots);

        for (int i = 0; i < settings.usedUserSlots; ++i)
        {
            auto& record = userSlots[(size_t) bank][(size_t) i];
            record[0] = userSlotInUse;
            writeName (record, userNameOffset, "USER " + std::to_string (bank) + "-" + std::to_string (i));
            record[userRecordSize - 1] = (uint8_t) (0xB0 + bank);
        }
    }

    // The same names as cabinet slots 0 and 1 carry when at least two cabinets are in use.
    cabinetNames = { "CAB 0", "CAB 1" };
    fillPresetSlots();

    if (family() == ReportCodec::Family::vanta)
        applyVantaStartValues();
    else
        applyKrStartValues();
}

// The match is exact and case-sensitive. On an unknown text the caller's model is left as it was.
bool SimUnitModel::parseModel (const std::string& text, Model& model)
{
    if (text == "kr404")      model = Model::kr404;
    else if (text == "orrel") model = Model::orrel;
    else if (text == "vanta") model = Model::vanta;
    else if (text == "dxr")   model = Model::dxr;
    else                      return false;

    return true;
}

int SimUnitModel::productType() const
{
    switch (settings.model)
    {
        case Model::kr404: return 1;
        case Model::orrel: return 6;
        case Model::vanta: return 3;
        case Model::dxr:   return 4;
    }

    // Reached only if the setting holds a value outside the enum. With no default case above, a
    // compiler can warn when a new model lacks its number.
    return 0;
}

NameLayout SimUnitModel::nameLayout() const
{
    return nameLayoutFor (family(), settings.firmwareMajor, settings.firmwareMinor);
}

// Follows the firmware version in the settings, while the preset vectors keep the size they were
// given. After a version change, fitPresetMemory has to bring them into line before loops up to
// this count index them.
int SimUnitModel::numPresetSlots() const
{
    return lastNameSlot (nameLayout()) + 1;
}

int SimUnitModel::numCabinetSlots() const
{
    return family() == Family::kr404 ? 50 : 32;
}

// Answers to the host should go through here: a report pushed straight into the vector would be
// missing from the unacknowledged count.
void SimUnitModel::emit (std::vector<Report>& out, const Report& report)
{
    out.push_back (report);
    ++unacknowledged;
}

// Returned directly instead of through an output vector, so it has to do the counting that emit()
// does elsewhere.
Report SimUnitModel::heartbeat()
{
    Report r {};
    encodeHeartbeat (r);
    ++unacknowledged;
    return r;
}

std::vector<Report> SimUnitModel::handle (const Report& report)
{
    std::vector<Report> out;

    switch (messageType (report))
    {
        case Type::acknowledgement:
            if (isAcknowledgement (report))
            {
                ++acknowledgements;
                unacknowledged = 0;
            }
            break;

        case Type::parameter:
        {
            // The value is stored before the echo is built, and the echo goes out before any
            // preset load. A host that sets Vanta parameter 38 therefore sees its own change
            // confirmed first, then the reports of the preset it selected.
            const auto p = decodeHostParameter (report);
            parameters[(size_t) p.number] = p.value;
            Report echo {};
            encodeUnitParameter (echo, p.number, p.value);
            emit (out, echo);

            if (family() == Family::vanta && p.number == vantaPresetParameter)
                loadPresetSlot (p.value, out);
            break;
        }

        case Type::presetBlock:
            storeHostPresetBlock (report, out);
            break;

        // A name is stored without any answer, unlike a parameter or a preset block.
        case Type::presetName:
            storeHostPresetName (report);
            break;

        case Type::command:
            handleCommand (report, out);
            break;

        case Type::transferHeader:
        case Type::transferData:
        case Type::transferEnd:
            handleTransfer (report, out);
            break;

        default:
            break;
    }

    return out;
}

void SimUnitModel::handleCommand (const Report& report, std::vector<Report>& out)
{
    const auto command = decodeHostCommand (report);
    const auto* args = command.arguments;
    Report r {};

    // Shared ending of the slot operations. It is sent even when the helper ignored an
    // out-of-range slot, so the host is not left waiting for a finish report.
    auto finishOperation = [&]
    {
        Report done {};
        encodeEvent (done, Event::operationFinished);
        emit (out, done);
    };

    switch (command.code)
    {
        case Command::linkOpen:
        {
            encodeOwnDeviceInfo (r);
            emit (out, r);
            break;
        }

        case Command::requestList:
            if (args[0] == Command::everyList)
            {
                // Kind 0 is the cabinet list and kinds 1 to 4 are the user banks. The KR-404
                // family sends just the first bank here, other families all four.
                const int lastKind = family() == Family::kr404 ? 1 : numUserBanks;

                for (int kind = 0; kind <= lastKind; ++kind)
                    sendList (kind, out);
            }
            else
            {
                sendList (args[0], out);
            }

            // One closing event per request, carrying the kind that was asked for. It follows even
            // when sendList did not know the kind and sent nothing.
            encodeEvent (r, Event::listComplete, args[0]);
            emit (out, r);
            break;

        case Command::requestNames:
            for (int slot = 0; slot < numPresetSlots(); ++slot)
            {
                Report name {};
                encodeUnitPresetName (name, nameLayout(), slot, presetArcade[(size_t) slot], presetNames[(size_t) slot]);
                emit (out, name);
            }
            break;

        case Command::requestState1:
            sendCurrentParameters (out);
            break;

        case Command::requestState2:
        {
            // A Vanta-family unit asked at rest: no signal, no clip.
            if (family() == Family::vanta)
            {
                emit (out, levelReport (0, 0, false, false));
                break;
            }

            // Distinct made-up values, 10, 11, 12 and so on, so that a mix-up in their order
            // shows.
            int status[numStatusValues] {};

            for (int k = 0; k < numStatusValues; ++k)
                status[k] = 10 + k;

            encodeStatus (r, family(), status);
            emit (out, r);
            break;
        }

        case Command::requestState3:
            encodeEvent (r, Event::instance, currentInstance);
            emit (out, r);
            break;

        case Command::requestState4:
            for (int instance = 0; instance < 2; ++instance)
            {
                Report name {};
                encodeCabinetNameEvent (name, family(), instance, cabinetNames[(size_t) instance]);
                emit (out, name);
            }
            break;

        case Command::requestState5:
            encodeEvent (r, Event::presetSetting, parameters[93]);
            emit (out, r);
            break;

        // The setting comes back as an event under the command's own code; the value is not stored
        // here.
        case Command::presetSetting:
        case Command::compareSetting:
        case Command::switchSetting:
            encodeEvent (r, command.code, args[0]);
            emit (out, r);
            break;

        case Command::selectInstance:
            // There are two instances, so a larger argument counts as 1, and the answer reports
            // the instance really chosen rather than the one asked for.
            currentInstance = args[0] > 1 ? 1 : args[0];
            encodeEvent (r, Event::instance, currentInstance);
            emit (out, r);
            break;

        case Command::presetRequest:
            answerPresetRequest (args[0], out);
            break;

        case Command::presetSaved:
            storeWorkingPreset (args[0], out);
            break;

        case Command::presetErase:
            resetPreset (args[0]);
            finishOperation();
            break;

        case Command::presetMove:
            movePreset (args[0], args[1]);
            finishOperation();
            break;

        case Command::presetCopy:
            copyPresetOver (args[0], args[1]);
            finishOperation();
            break;

        case Command::cabinetErase:
            eraseCabinet (args[1], args[0]);
            finishOperation();
            break;

        case Command::cabinetMove:
            moveCabinet (args[2], args[0], args[1]); // from, to, list
            finishOperation();
            break;

        case Command::presetCabinetName:
            storePresetCabinetName (args);
            break;

        case Command::storeMode:
            // Must run before the assignment below, so that followStoreMode can still read the
            // previous mode from storeMode and tell entering from leaving.
            followStoreMode (args[0], out);
            storeMode = args[0];
            break;

        case Command::storeSetUp:
            ++storeSetUpRequests;
            break;

        case Command::krLevelRequest:
            emit (out, krLevelReport());
            break;

        case Command::operationDone:
            finishOperation();
            break;

        case Command::firmwareUpdate:
        {
            // Restarts into the update mode, where only firmware is taken.
            settings.linkMode = 1;
            // Built after the link mode has changed, so the host learns of the new mode from this
            // report.
            encodeOwnDeviceInfo (r);
            emit (out, r);
            break;
        }

        default:
            break; // the other commands change nothing the program can see
    }
}

void SimUnitModel::encodeOwnDeviceInfo (Report& r) const
{
    DeviceInfo info;
    info.linkMode = settings.linkMode;
    info.version = { 1, 0, (uint8_t) settings.firmwareMajor, (uint8_t) settings.firmwareMinor };
    info.model = productType();
    info.extraByte = 7;
    encodeDeviceInfo (r, info);
}

// Sends a count report first, then each slot's record in pieces, slot by slot. Empty slots are
// sent too, so the number of reports does not depend on how many are filled.
void SimUnitModel::sendList (int kind, std::vector<Report>& out)
{
    Report r {};

    if (kind == 0)
    {
        const int count = numCabinetSlots();
        // Subtracting the first half keeps the sum right for an odd count as well; 50 slots are
        // announced as 25 and 25.
        encodeListCount (r, count / 2, count - count / 2);
        emit (out, r);

        for (int slot = 0; slot < count; ++slot)
            for (int piece = 0; piece * recordPieceBytes < cabinetRecordSize; ++piece)
            {
                Report p {};
                encodeSlotPiece (p, 0, slot, piece, cabinetSlots[(size_t) slot].data(), cabinetRecordSize);
                emit (out, p);
            }

        return;
    }

    // An unknown kind gets no count and no records. The check also protects the index kind - 1
    // below.
    if (kind < 1 || kind > numUserBanks)
        return;

    encodeListCount (r, numUserSlots / 2, numUserSlots / 2);
    emit (out, r);

    // The piece condition rounds up: a remainder shorter than a full piece still gets a report of
    // its own.
    for (int slot = 0; slot < numUserSlots; ++slot)
        for (int piece = 0; piece * recordPieceBytes < userRecordSize; ++piece)
        {
            Report p {};
            encodeSlotPiece (p, kind, slot, piece, userSlots[(size_t) (kind - 1)][(size_t) slot].data(), userRecordSize);
            emit (out, p);
        }
}

// The KR-404 family's block holds two instances back to back and takes two reports, the second
// starting krBlockLength values in. Other families send one.
void SimUnitModel::sendPresetBlock (int slot, std::vector<Report>& out)
{
    if (slot >= numPresetSlots())
        return;

    const auto& values = presetBlocks[(size_t) slot];

    if (family() == Family::kr404)
    {
        for (int part = 0; part < 2; ++part)
        {
            Report r {};
            encodeUnitPresetBlock (r, family(), slot, part, values.data() + part * krBlockLength);
            emit (out, r);
        }
    }
    else
    {
        Report r {};
        encodeUnitPresetBlock (r, family(), slot, 0, values.data());
        emit (out, r);
    }
}

// The KR-404 family answers with two blocks addressed to the slot for current values, followed by
// its setup parameters; other families report parameters 0 to 49 one by one.
void SimUnitModel::sendCurrentParameters (std::vector<Report>& out)
{
    if (family() == Family::kr404)
    {
        for (int part = 0; part < 2; ++part)
        {
            Report r {};
            encodeUnitPresetBlock (r, family(), currentParametersSlot, part, parameters.data() + part * krParametersPerInstance);
            emit (out, r);
        }

        sendSetupParameters (out);
        return;
    }

    for (int number = 0; number < vantaParameterCount; ++number)
    {
        Report r {};
        encodeUnitParameter (r, number, parameters[(size_t) number]);
        emit (out, r);
    }
}

// Later presets move down one slot and a blank one appears at the end. The four vectors must shift
// together, or names, flags, values and cabinet names would belong to different presets.
void SimUnitModel::erasePreset (int slot)
{
    if (slot >= numPresetSlots())
        return;

    shiftOut (presetNames, slot, std::string());
    shiftOut (presetArcade, slot, false);
    shiftOut (presetBlocks, slot, {});
    shiftOut (presetCabinetNames, slot, {});
}

// The target is the preset's position after the move: taking A B C D from 1 to 3 first gives A C D
// and a blank, then A C D B. Both slots are checked beforehand, so a bad target cannot leave the
// preset erased.
void SimUnitModel::movePreset (int from, int to)
{
    if (from >= numPresetSlots() || to >= numPresetSlots())
        return;

    // Copies, not references: once erasePreset has shifted the vectors, this index holds the next
    // preset.
    const auto name = presetNames[(size_t) from];
    const bool arcade = presetArcade[(size_t) from];
    const auto values = presetBlocks[(size_t) from];
    const auto cabinets = presetCabinetNames[(size_t) from];
    erasePreset (from);
    shiftIn (presetNames, to, name);
    shiftIn (presetArcade, to, arcade);
    shiftIn (presetBlocks, to, values);
    shiftIn (presetCabinetNames, to, cabinets);
}

// List 0 is the cabinet memory, lists 1 to 4 the user banks, stored from index 0. The blank added
// at the end is all zero, so its first byte does not carry the in-use mark.
void SimUnitModel::eraseCabinet (int list, int slot)
{
    if (list == 0 && slot < numCabinetSlots())
        shiftOut (cabinetSlots, slot, {});
    else if (list >= 1 && list <= numUserBanks && slot < numUserSlots)
        shiftOut (userSlots[(size_t) (list - 1)], slot, {});
}

// Works like movePreset, within a single list; an unknown list or a slot out of range changes
// nothing.
void SimUnitModel::moveCabinet (int list, int from, int to)
{
    if (list == 0 && from < numCabinetSlots() && to < numCabinetSlots())
    {
        const auto record = cabinetSlots[(size_t) from];
        shiftOut (cabinetSlots, from, {});
        shiftIn (cabinetSlots, to, record);
    }
    else if (list >= 1 && list <= numUserBanks && from < numUserSlots && to < numUserSlots)
    {
        auto& bank = userSlots[(size_t) (list - 1)];
        const auto record = bank[(size_t) from];
        shiftOut (bank, from, {});
        shiftIn (bank, to, record);
    }
}
