/*
 * Holds the KR-404 parameter table and turns a row of it into the number the unit uses. The rows
 * form three blocks, per-instance, setup and preset, and the ids start again at 0 in each, so an
 * id means something only together with its row. The per-instance block describes instance A
 * alone; instance B's parameters lie 39 higher, at 39 to 77, and have no rows here. Rows are found
 * by position, so inserting or moving one shifts the blocks against the first-row constants used
 * below. In rows 21 to 25, 30, 35 and 36 the first number after the name is the second less the
 * minimum: Comp Threshold has -20 + 63 = 43.
 */
#include "device/ParameterTables.h"

// Rows 0-38: per-instance parameters, id = parameter number of instance A (rows 9 and
// 10 are swapped: "Microphone" is parameter 10, "Wave" parameter 9). Rows 39-52: setup
// settings, unit number 78 + id. Rows 53-56: preset settings, unit number 93 + id.
// Row 57 is spare and stays empty.
const std::array<DeviceParameterSpec, kr404ParameterTableSize> kr404ParameterTable {{
    { 0,  "Simu OnOff",               1,   1,   0,   1,    1,     "bool" },
    { 1,  "PwAmp OnOff",              0,   0,   0,   1,    1,     "bool" },
    { 2,  "PwAmp Model",              4,   4,   1,   8,    1,     "index" },
    { 3,  "PwAmp Volume",             10,  10,  0,   30,   1,     "dB" },
    { 4,  "PwAmp Presence",           64,  50,  0,   100,  1,     "%" },
    { 5,  "PwAmp Depth",              64,  50,  0,   100,  1,     "%" },
    { 6,  "PwAmp Character",          1,   1,   0,   1,    1,     "bool" },
    { 7,  "Simu Mode",                0,   0,   1,   5,    1,     "index" },
    { 8,  "Cabinet",                  1,   1,   0,   1001, 0.001, "index" },
    { 10, "Microphone",               6,   6,   1,   8,    1,     "index" },
    { 9,  "Wave",                     1,   1,   0,   127,  1,     "index" },
    { 11, "Distance",                 0,   0,   0,   100,  1,     "%" },
    { 12, "Center",                   0,   0,   0,   100,  1,     "%" },
    { 13, "FrontBack",                0,   0,   0,   1,    1,     "bool" },
    { 14, "Tilmix",                   0,   0,   0,   127,  1,     "%" },
    { 15, "Overload",                 0,   15,  0,   127,  1,     "%" },
    { 16, "Dry/wet",                  127, 127, 0,   127,  1,     "%" },
    { 17, "FX OnOff",                 1,   1,   0,   1,    1,     "bool" },
    { 18, "LowCut OnOff",             0,   0,   0,   1,    1,     "bool" },
    { 19, "LowCut Freq",              66,  66,  0,   127,  1,     "Hz" },
    { 20, "EQ Mode",                  0,   0,   0,   2,    1,     "index" },
    { 21, "EQ Gain1",                 20,  0,   -20, 20,   1,     "dB" },
    { 22, "EQ Gain2",                 20,  0,   -20, 20,   1,     "dB" },
    { 23, "EQ Gain3",                 20,  0,   -20, 20,   1,     "dB" },
    { 24, "EQ Gain4",                 20,  0,   -20, 20,   1,     "dB" },
    { 25, "EQ Gain5",                 20,  0,   -20, 20,   1,     "dB" },
    { 26, "Exc OnOff",                0,   0,   0,   1,    1,     "bool" },
    { 27, "Exc Gain",                 13,  13,  0,   127,  1,     "%" },
    { 28, "Exc Freq",                 10,  10,  0,   127,  1,     "kHz" },
    { 29, "Comp OnOff",               0,   0,   0,   1,    1,     "bool" },
    { 30, "Comp Threshold",           43,  -20, -63, 0,    1,     "dB" },
    { 31, "Comp Ratio",               10,  10,  0,   127,  1,     ":1" },
    { 32, "Comp Attack",              37,  37,  0,   127,  1,     "ms" },
    { 33, "Comp Release",             73,  73,  0,   127,  1,     "ms" },
    { 34, "Comp MakeUp",              3,   3,   0,   63,   1,     "dB" },
    { 35, "Input Vol",                95,  0,   -95, 12,   1,     "dB" },
    { 36, "Output Vol",               95,  0,   -95, 12,   1,     "dB" },
    { 37, "Pan",                      64,  0,   -100, 100, 2,     "" },
    { 38, "Mute",                     0,   0,   0,   1,    1,     "bool" },
    { 0,  "SetupInput",               0,   0,   0,   13,   1,     "index" },
    { 1,  "SetupSync",                0,   0,   0,   3,    1,     "dB" },
    { 2,  "SetupRate",                0,   0,   0,   3,    1,     "dB" },
    { 3,  "SetupMidiChannel",         0,   16,  0,   16,   1,     "index" },
    { 4,  "SetupMidiCC OnOff",        0,   0,   0,   1,    1,     "bool" },
    { 5,  "SetupMidiPC OnOff",        0,   0,   0,   1,    1,     "bool" },
    { 6,  "SetupBrightness",          0,   0,   0,   100,  1,     "%" },
    { 7,  "SetupFan",                 0,   1,   0,   2,    1,     "index" },
    { 8,  "SetupAutoGain",            0,   6,   0,   6,    1,     "index" },
    { 9,  "SetupFiltreInverse OnOff", 0,   0,   0,   1,    1,     "bool" },
    { 10, "NA",                       0,   0,   0,   1,    1,     "bool" },
    { 11, "SetupLatence",             0,   0,   0,   1,    1,     "index" },
    { 12, "SetupGain",                0,   0,   0,   1,    1,     "index" },
    { 13, "SetupLoadbox",             0,   0,   0,   1,    1,     "index" },
    { 0,  "SetupPreset",              0,   0,   0,   99,   1,     "index" },
    { 1,  "SetupPresetSource",        0,   0,   0,   99,   1,     "index" },
    { 2,  "SetupFlagModifPreset",     0,   0,   0,   1,    1,     "bool" },
    { 3,  "SetupCompare",             0,   0,   0,   1,    1,     "bool" },
}};

// Maps a table row to its unit number by finding the block the row lies in and adding that block's
// base to the id. The results run from 0 to 38 for instance A, 78 to 91 for setup and 93 to 96 for
// preset settings; no row gives 92.
int getKR404UnitParameterNumber (int row) noexcept
{
    // Must come before the table is indexed, as std::array does no bounds check with square
    // brackets. Callers get -1 for a row outside the range, which is no valid unit number.
    if (row < 0 || row >= kr404ParameterRowCount)
        return -1;

    // The id, not the row, is the base of the result, because the two differ where rows are
    // swapped: row 9 gives 10 and row 10 gives 9.
    const int id = kr404ParameterTable[(size_t) row].id;

    // The blocks are tested in ascending order, so each test needs only its upper bound. The id
    // could not decide this: 0 stands in rows 0, 39 and 53, which become 0, 78 and 93.
    if (row < kr404FirstSetupRow)
        return id;

    // Row 42, SetupMidiChannel, has id 3 and so becomes 78 + 3 = 81.
    if (row < kr404FirstPresetRow)
        return kr404SetupParameterBase + id;

    // What is left are the preset rows: row 56, SetupCompare, has id 3 and becomes 93 + 3 = 96.
    return kr404PresetParameterBase + id;
}
