/*
 * Answers the setup screen's questions about its rows from one constant table and a few pure
 * functions, with no state of its own. A row and a product type lead through the table to a
 * parameter number, and a negative number means the model lacks the row. The list builder checks
 * that number before it picks any items, and the KR-404 family's refresh order is filtered by it,
 * so a table entry decides in both places whether a row exists. The enable rules at the end work
 * on raw device values, which are one less than the item ids used in the lists.
 */
#include "screens/SetupItems.h"

namespace SetupItems
{
namespace
{
    // Product types. Any other number gets parameter -1, no items and an empty refresh order.
    constexpr int vanta = 3, dxr = 4, kr404 = 1, orrel = 6;

    struct RowSpec
    {
        Row row;
        const char* caption;
        int vantaParameter, dxrParameter, krParameter, orrelParameter;
    };

    // specOf indexes this table with the enum value, so the entries must stand in the order of
    // Row. The four numbers are the parameters on Vanta, DXR, KR-404 and Orrel.
    constexpr RowSpec rowSpecs[] = {
        { Row::midiCC,           "MIDI CC ",           46, 46, 82, 82 },
        { Row::midiPC,           "MIDI PC ",           47, 47, 83, 83 },
        { Row::midiChannel,      "MIDI Channel ",      48, 48, 81, 81 },
        { Row::spdifFreq,        "SPDIF Freq ",        45, -1, -1, -1 },
        { Row::vantaOutput,      "Output ",            49, -1, -1, -1 },
        { Row::switchA,          "Switch A ",          -1, 41, -1, -1 },
        { Row::switchAHold,      "Switch A Hold ",     -1, 42, -1, -1 },
        { Row::switchB,          "Switch B ",          -1, 43, -1, -1 },
        { Row::switchBHold,      "Switch B Hold ",     -1, 44, -1, -1 },
        { Row::input,            "Input",              -1, -1, 78, 78 },
        { Row::output,           "Output",             -1, -1, 92, 92 },
        { Row::sga,              "S.G.A.",             -1, -1, 86, 86 },
        { Row::inputGainMode,    "Input Gain Mode",    -1, -1, 90, -1 },
        { Row::loadboxMode,      "Loadbox Mode",       -1, -1, -1, 91 },
        { Row::loadCompensation, "Load Compensation ", -1, -1, 87, 87 },
        { Row::latencyMode,      "Latency Mode",       -1, -1, 89, 89 },
        { Row::sync,             "Sync",               -1, -1, 79, 79 },
        { Row::outputFreq,       "Output Freq",        -1, -1, 80, 80 },
        { Row::fanControl,       "Fan Control",        -1, -1, 85, 85 },
        { Row::brightness,       "Brightness",         -1, -1, 84, 84 },
    };

    // Catches a missing or surplus entry at compile time, but not a wrong order: two swapped lines
    // would still compile and give each row the other's caption and parameters.
    static_assert (std::size (rowSpecs) == numRows);

    const RowSpec& specOf (Row row)
    {
        return rowSpecs[(size_t) row];
    }

    std::vector<Item> offOn()
    {
        return { { "Off", 1 }, { "On", 2 } };
    }

    std::vector<Item> switchList()
    {
        // "Rev Bypass" comes before "Mute" although its id is higher.
        return { { "None", 1 }, { "Preset -", 2 }, { "Preset +", 3 }, { "Bypass", 4 }, { "PA Bypass", 5 },
                 { "Cab Bypass", 6 }, { "EQ Bypass", 7 }, { "Rev Bypass", 9 }, { "Mute", 8 } };
    }

    // The two models use different ids for the analog inputs, so one raw value means the same
    // input on either: "Amp" is raw 0 on the KR-404 and raw 1 on the Orrel. isOutputEnabled and
    // isLoadCompensationEnabled rely on this.
    std::vector<Item> inputList (int productType)
    {
        std::vector<Item> items;

        if (productType == kr404)
            items = { { "Amp", 1 }, { "Amp+Line", 3 }, { "Line", 5 } };
        else
            items = { { "Amp", 2 }, { "Line L + Amp", 4 }, { "Line", 6 }, { "Line L", 7 }, { "Line R", 8 } };

        const std::vector<Item> digital { { "S/PDIF", 9 }, { "S/PDIF L", 10 }, { "S/PDIF R", 11 },
                                          { "AES/EBU", 12 }, { "AES/EBU L", 13 }, { "AES/EBU R", 14 } };
        items.insert (items.end(), digital.begin(), digital.end());
        return items;
    }

    std::vector<Item> sgaList (int productType)
    {
        if (productType == kr404)
            return { { "Off", 1 }, { "Input", 2 }, { "Output", 3 }, { "In/Out", 4 },
                     { "Input Link", 5 }, { "Output Link", 6 }, { "In/Out Link", 7 } };

        // The shorter list keeps the ids of the full one, gaps included, so raw 2 is "Output" and
        // raw 5 "Output Link" on both models.
        return { { "Off", 1 }, { "Output", 3 }, { "Output Link", 6 } };
    }
}

juce::String getCaption (Row row)
{
    return specOf (row).caption;
}

int getParameter (Row row, int productType)
{
    const auto& rowSpec = specOf (row);

    switch (productType)
    {
        case vanta: return rowSpec.vantaParameter;
        case dxr:   return rowSpec.dxrParameter;
        case kr404: return rowSpec.krParameter;
        case orrel: return rowSpec.orrelParameter;
        default:    return -1;
    }
}

std::vector<Item> getItems (Row row, int productType)
{
    // Past this check inputList, sgaList and the fan control can treat "not KR-404" as Orrel,
    // because the other models have no parameter for those rows.
    if (getParameter (row, productType) < 0)
        return {};

    switch (row)
    {
        case Row::midiCC:
        case Row::midiPC:
        case Row::loadCompensation:
            return offOn();

        case Row::midiChannel:
        {
            std::vector<Item> items;

            // Channel n has id n, so channel 1 is raw 0, channel 16 raw 15 and "All" raw 16.
            for (int channel = 1; channel <= 16; ++channel)
                items.push_back ({ juce::String (channel), channel });

            items.push_back ({ "All", 17 });
            return items;
        }

        case Row::spdifFreq:     return { { "48kHz", 1 }, { "96kHz", 2 } };
        case Row::vantaOutput:   return { { "Dry/Dry", 1 }, { "Dry/Wet", 2 }, { "Wet/Dry", 3 }, { "Wet/Wet", 4 } };

        case Row::switchA:
        case Row::switchAHold:
        case Row::switchB:
        case Row::switchBHold:
            return switchList();

        case Row::input:         return inputList (productType);
        case Row::output:        return { { "Stereo", 1 }, { "Dry/Dual Miking", 2 }, { "Dual Miking/Dry", 3 } };
        case Row::sga:           return sgaList (productType);
        case Row::inputGainMode: return { { "Preset", 1 }, { "Global", 2 } };
        case Row::loadboxMode:   return { { "Resistive", 1 }, { "Reactive", 2 } };
        case Row::latencyMode:   return { { "Normal", 1 }, { "Low", 2 } };
        case Row::sync:          return { { "Internal", 1 }, { "AES/EBU", 2 }, { "S/PDIF", 3 }, { "Wordclock", 4 } };
        case Row::outputFreq:    return { { "44.1 kHz", 1 }, { "48 kHz", 2 }, { "88.2 kHz", 3 }, { "96 kHz", 4 } };

        case Row::fanControl:
            if (productType == kr404)
                return { { "Off", 1 }, { "Auto", 2 }, { "On", 3 } };

            // "On" keeps id 3 although "Auto" is absent, so raw 2 means on for both models.
            return { { "Off", 1 }, { "On", 3 } };

        // Has a parameter but no list; it leaves the switch and returns no items.
        case Row::brightness:
            break;
    }

    return {};
}

// Brightness is in none of these orders, so a caller has to refresh it separately.
std::vector<Row> getRefreshOrder (int productType)
{
    switch (productType)
    {
        case vanta: return { Row::midiCC, Row::midiPC, Row::midiChannel, Row::spdifFreq, Row::vantaOutput };
        case dxr:   return { Row::midiCC, Row::midiPC, Row::midiChannel,
                             Row::switchA, Row::switchAHold, Row::switchB, Row::switchBHold };
        case kr404:
        case orrel:
        {
            std::vector<Row> order { Row::midiCC, Row::midiPC, Row::midiChannel, Row::fanControl, Row::input,
                                     Row::sga, Row::loadboxMode, Row::inputGainMode, Row::output, Row::latencyMode,
                                     Row::sync, Row::outputFreq, Row::loadCompensation };
            // Drops "Loadbox Mode" on the KR-404 and "Input Gain Mode" on the Orrel, which leaves
            // twelve of the thirteen rows on each.
            std::erase_if (order, [productType] (Row r) { return getParameter (r, productType) < 0; });
            return order;
        }
        default:    return {};
    }
}

bool isOutputEnabled (int inputValue)
{
    // As list entries the excluded raw values are "Amp+Line" (2), "Line L + Amp" (3), the Orrel's
    // "Line" (5), "S/PDIF" (8) and "AES/EBU" (11).
    return inputValue != 2 && inputValue != 3 && inputValue != 5 && inputValue != 8 && inputValue != 11;
}

bool isLoadCompensationEnabled (int productType, int inputValue, int loadboxValue)
{
    // Raw 1 is "Reactive"; on the Orrel it disables the row whatever the input is.
    if (productType == orrel && loadboxValue == 1)
        return false;

    // Raw 0 to 3 are the inputs that include "Amp" on either model. A negative value disables the
    // row.
    return inputValue >= 0 && inputValue <= 3;
}

juce::String formatFirmwareVersion (int major, int minor)
{
    // The minor number counts hundredths: 5 gives .05 and 50 gives .50, while 100 would carry into
    // the major number.
    const auto version = (float) major + (float) minor / 100.0f;
    return juce::String (version, 2);
}

juce::String formatTemperature (int degrees)
{
    // The "C" is a literal of its own because it is also a hex digit: written straight after \xb0
    // it would become part of the escape.
    return juce::String (degrees) + juce::String::fromUTF8 (" \xc2\xb0") + "C";
}
}
