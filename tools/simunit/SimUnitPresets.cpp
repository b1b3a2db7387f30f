// The unit's preset slots: what a slot holds, how the host reads and writes it,
// and the working preset that stands for the current values.
#include "SimUnitModel.h"

#include "files/PresetData.h"

#include <cstring>

namespace
{
    using namespace ReportCodec;

    constexpr int krWorkingSlot = currentParametersSlot;
    constexpr int vantaWorkingSlot = 128;
    constexpr int vantaCabinetValue = 8;
    constexpr int vantaArcadeValue = 34;
    // Parameters 8 and 9 pick a cabinet and a user slot. Their entries in krMaxima are 0 because
    // fillPresetSlots chooses them from the slots in use instead.
    constexpr int krCabinetParameter = 8;
    constexpr int krWaveParameter = 9;
    constexpr int krGainParameter = 35;
    constexpr int orrelMaxBoost = 20;

    /** The largest raw value of each KR-404 instance parameter that a preset file carries back unchanged. */
    constexpr int krMaxima[krBlockLength] = {
        1, 1, 7, 30, 127, 127, 1, 3, 0, 0, 7, 127, 127, 1, 127, 127, 127, 1, 1, 127,
        3, 40, 40, 40, 40, 40, 1, 127, 127, 1, 63, 127, 127, 127, 63, 107, 107, 127, 1,
    };

    // The length is bounded because a name that fills the whole field has no terminating zero.
    std::string nameFrom (const uint8_t* bytes)
    {
        return std::string ((const char*) bytes, strnlen ((const char*) bytes, cabinetNameLength));
    }
}

int SimUnitModel::workingPresetSlot() const
{
    return family() == Family::kr404 ? krWorkingSlot : vantaWorkingSlot;
}

// Gives each slot repeatable values that differ from its neighbours and stay within the
// parameter's range. It needs presetBlocks and presetArcade at full size already, and sizes
// presetCabinetNames itself.
void SimUnitModel::fillPresetSlots()
{
    const int slots = numPresetSlots();
    // At least 1, because both counts serve as divisors below and a setting of 0 would divide by
    // zero.
    const int cabinets = std::max (1, settings.usedCabinets);
    const int userSlots = std::max (1, settings.usedUserSlots);
    presetCabinetNames.assign ((size_t) slots, {});

    for (int i = 0; i < slots; ++i)
    {
        auto& values = presetBlocks[(size_t) i];
        auto& names = presetCabinetNames[(size_t) i];

        if (family() == Family::kr404)
        {
            for (int part = 0; part < 2; ++part)
            {
                for (int p = 0; p < krBlockLength; ++p)
                {
                    int maximum = krMaxima[p];

                    // Product type 6 takes a smaller range for parameter 35: 0..20 in place of the
                    // table's 0..107.
                    if (p == krGainParameter && productType() == 6)
                        maximum = orrelMaxBoost;

                    // The + 1 makes the maximum itself reachable. Slot 3, parameter 2, instance 1
                    // gives (21 + 26 + 5) % 8 = 4, within 0..7.
                    int value = (i * 7 + p * 13 + part * 5) % (maximum + 1);

                    // With three cabinets in use, slot 2 plays cabinet 2 on the first instance and
                    // cabinet 0 on the second.
                    if (p == krCabinetParameter)
                        value = (i + part) % cabinets;
                    else if (p == krWaveParameter)
                        value = (i + part) % userSlots;

                    values[(size_t) (part * krBlockLength + p)] = value;
                }

                names[(size_t) part] = "CAB " + std::to_string (values[(size_t) (part * krBlockLength + krCabinetParameter)]);
            }
        }
        else
        {
            for (int k = 0; k < vantaBlockLength; ++k)
            {
                const auto& valueLimits = presetValueTable[(size_t) k];
                // Shifts the remainder into the table's range, both ends included: limits of 10
                // and 12 would give a divisor of 3 and the values 10, 11 and 12.
                values[(size_t) k] = valueLimits.minimum + (i * 7 + k * 13) % (valueLimits.maximum - valueLimits.minimum + 1);
            }

            // Set after the loop, which has filled these two with arbitrary values: the cabinet
            // must be one in use and the flag must agree with presetArcade.
            values[vantaCabinetValue] = i % cabinets;
            values[vantaArcadeValue] = presetArcade[(size_t) i] ? 1 : 0;
            names[0] = "CAB " + std::to_string (values[vantaCabinetValue]);
        }
    }
}

// A name for the working slot is kept apart until storeWorkingPreset writes it to a real slot.
// Other slot numbers out of range are dropped.
void SimUnitModel::storeHostPresetName (const Report& report)
{
    const auto n = decodeHostPresetName (report, nameLength (nameLayout()));

    if (n.slot < numPresetSlots())
        presetNames[(size_t) n.slot] = n.name;
    else if (n.slot == workingPresetSlot())
        workingPresetName = n.name;
}

void SimUnitModel::storePresetCabinetName (const uint8_t* args)
{
    // Outside the KR-404 family the arguments are the name alone, with no slot, so it waits here
    // for the next preset block to say where it belongs.
    if (family() != Family::kr404)
    {
        pendingCabinetName = nameFrom (args);
        return;
    }

    const int slot = args[0];
    const int instance = args[1] > 1 ? 1 : args[1];
    const auto name = nameFrom (args + 2);

    // A name for the working slot changes the cabinet name in current use, not a stored preset.
    if (slot < numPresetSlots())
        presetCabinetNames[(size_t) slot][(size_t) instance] = name;
    else if (slot == krWorkingSlot)
        cabinetNames[(size_t) instance] = name;
}

void SimUnitModel::storeHostPresetBlock (const Report& report, std::vector<Report>& out)
{
    const bool kr = family() == Family::kr404;
    const int length = kr ? krBlockLength : vantaBlockLength;
    const auto b = decodeHostPresetBlock (report, length);
    // A KR-404 preset arrives as two blocks; a non-zero final flag marks the second instance. The
    // reports and the finish event wait for that one.
    const int part = kr ? (b.finalFlag != 0 ? 1 : 0) : 0;
    const bool last = ! kr || part == 1;

    if (b.slot == workingPresetSlot())
    {
        for (int k = 0; k < length; ++k)
            parameters[(size_t) (part * krParametersPerInstance + k)] = b.values[(size_t) k];

        if (! kr)
            cabinetNames[0] = pendingCabinetName;

        if (last)
        {
            // The unit reports the new current values back.
            if (kr)
            {
                sendCurrentParameters (out);
            }
            else
            {
                // Reports the numbers the block has just set, not the longer range that
                // sendCurrentParameters covers.
                for (int number = 0; number < vantaBlockLength; ++number)
                {
                    Report r {};
                    encodeUnitParameter (r, number, parameters[(size_t) number]);
                    emit (out, r);
                }
            }
        }
    }
    else if (b.slot < numPresetSlots())
    {
        for (int k = 0; k < length; ++k)
            presetBlocks[(size_t) b.slot][(size_t) (part * krBlockLength + k)] = b.values[(size_t) k];

        if (! kr)
        {
            // The arcade flag is held twice, in the block and in presetArcade, and both must
            // change together.
            presetArcade[(size_t) b.slot] = b.values[vantaArcadeValue] != 0;
            presetCabinetNames[(size_t) b.slot][0] = pendingCabinetName;
        }
    }
    else
    {
        // A slot that is neither stored nor working is ignored, and no finish event follows.
        return;
    }

    // The fault holds back just the event; the block has been stored by now. It does not apply to
    // slots at or above the stored range.
    const bool withheld = unfinishedFromPresetSlot >= 0 && b.slot >= unfinishedFromPresetSlot && b.slot < numPresetSlots();

    if (last && ! withheld)
    {
        Report done {};
        encodeEvent (done, Event::operationFinished);
        emit (out, done);
    }
}

// The cabinet names go out before the values, one per instance. A slot out of range or under the
// silence fault gets no answer at all.
void SimUnitModel::answerPresetRequest (int slot, std::vector<Report>& out)
{
    if (slot >= numPresetSlots() || (silentFromPresetSlot >= 0 && slot >= silentFromPresetSlot))
        return;

    const int instances = family() == Family::kr404 ? 2 : 1;

    for (int instance = 0; instance < instances; ++instance)
    {
        Report r {};
        encodeCabinetNameEvent (r, family(), instance, presetCabinetNames[(size_t) slot][(size_t) instance]);
        emit (out, r);
    }

    sendPresetBlock (slot, out);
}

// Saves the current values under the name last sent for the working slot, along with the cabinet
// in use. The arcade flag is taken from the parameters, so it matches the block just copied.
void SimUnitModel::storeWorkingPreset (int slot, std::vector<Report>& out)
{
    // The KR-404 family's command carries no slot: its presets are written directly.
    if (family() == Family::kr404 || slot >= numPresetSlots())
        return;

    for (int k = 0; k < vantaBlockLength; ++k)
        presetBlocks[(size_t) slot][(size_t) k] = parameters[(size_t) k];

    presetNames[(size_t) slot] = workingPresetName;
    presetArcade[(size_t) slot] = parameters[vantaArcadeValue] != 0;
    presetCabinetNames[(size_t) slot][0] = cabinetNames[0];

    Report done {};
    encodeEvent (done, Event::operationFinished);
    emit (out, done);
}
