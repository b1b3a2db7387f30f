#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>

/** One row of the Vanta-family parameter table. */
struct ParameterSpec
{
    int id = 0;
    const char* name = "";
    double defaultValue = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    double interval = 0.0;
    const char* unit = "";
};

/** One row of the KR-404-family parameter table; adds the raw value the unit starts with. */
struct DeviceParameterSpec
{
    int id = 0;
    const char* name = "";
    int deviceDefault = 0;
    double defaultValue = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    double interval = 0.0;
    const char* unit = "";
};

/** Parameters of one instance of a KR-404-family unit; instance B starts at this number. */
inline constexpr int parametersPerInstance = 39;
/** First unit parameter number of the KR-404-family setup settings. */
inline constexpr int kr404SetupParameterBase = 78;
/** First unit parameter number of the KR-404-family preset settings. */
inline constexpr int kr404PresetParameterBase = 93;

inline constexpr int vantaParameterTableSize = 50;
inline constexpr int vantaParameterRowCount = 45;
inline constexpr int kr404ParameterTableSize = 58;
inline constexpr int kr404ParameterRowCount = 57;
inline constexpr int kr404FirstSetupRow = 39;
inline constexpr int kr404FirstPresetRow = 53;

extern const std::array<ParameterSpec, vantaParameterTableSize> vantaParameterTable;
extern const std::array<DeviceParameterSpec, kr404ParameterTableSize> kr404ParameterTable;

/** The unit's parameter number of a row of the KR-404-family table (instance A for
    the per-instance rows), or -1 for a row outside the filled rows. */
int getKR404UnitParameterNumber (int row) noexcept;

/** Maps a percent 0..100 to the unit's 0..127 scale. Indexing it outside 0..100 reads the
    nearest end: the percent controls send whole percents, but a bad caller must not read
    past the table. */
struct PercentToDeviceTable
{
    static constexpr int size = 101;

    constexpr double operator[] (int percent) const noexcept
    {
        return values[(size_t) std::clamp (percent, 0, size - 1)];
    }

    std::array<double, size> values;
};

extern const PercentToDeviceTable percentToDeviceValue;

/** Text of a value in display units followed by the row's unit word: as many decimals as
    the interval has, "%", "dB" and the like after a space, ":1" directly after the number.
    The words "bool" and "index" describe the kind of value and are not shown. */
juce::String formatParameterValue (double value, double interval, const char* unit);

inline juce::String formatParameterValue (const ParameterSpec& parameterRow, double value)
{
    return formatParameterValue (value, parameterRow.interval, parameterRow.unit);
}

inline juce::String formatParameterValue (const DeviceParameterSpec& parameterRow, double value)
{
    return formatParameterValue (value, parameterRow.interval, parameterRow.unit);
}
