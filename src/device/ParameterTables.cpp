/*
 * Builds the percent-to-device table and turns a parameter value into display text, taking the
 * decimals from the row's interval and the suffix from its unit word.
 */
#include "device/ParameterTables.h"

namespace
{
    constexpr PercentToDeviceTable makePercentTable()
    {
        PercentToDeviceTable table {};

        // floor (p * 127 / 100 + 0.5) in integers: halves go up, not to even.
        for (int p = 0; p < PercentToDeviceTable::size; ++p)
            table.values[(size_t) p] = (double) ((p * 127 + 50) / 100);

        return table;
    }

    constexpr int maxDecimals = 6;

    // Decimals needed to show a multiple of the interval: 1 gives 0, 0.001 gives 3.
    int decimalsOf (double interval)
    {
        double scaled = interval;
        int decimals = 0;

        // The tolerance absorbs binary rounding: 0.25 goes through 2.5 to 25 and gives 2. An
        // interval of zero or less gives 0, and maxDecimals ends the loop for one that never comes
        // out whole.
        while (decimals < maxDecimals && scaled > 0.0 && std::abs (scaled - std::round (scaled)) > 1.0e-9)
        {
            scaled *= 10.0;
            ++decimals;
        }

        return decimals;
    }
}

const PercentToDeviceTable percentToDeviceValue = makePercentTable();

juce::String formatParameterValue (double value, double interval, const char* unit)
{
    const int decimals = decimalsOf (interval);
    juce::String text = decimals > 0 ? juce::String (value, decimals)
                                     : juce::String (juce::roundToInt (value));

    const juce::String word (unit);

    if (word.isEmpty() || word == "bool" || word == "index")
        return text;

    if (word.startsWithChar (':'))
        return text + word;

    return text + " " + word;
}
