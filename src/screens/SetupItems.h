#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The settings rows of the setup screen: which model has which row, the
    parameter each row writes, the items each list offers, and the rules that
    enable the KR-404 family's dependent rows. A list item's id is the device
    value plus 1. */
namespace SetupItems
{
    enum class Row
    {
        midiCC, midiPC, midiChannel,
        spdifFreq, vantaOutput,
        switchA, switchAHold, switchB, switchBHold,
        input, output, sga, inputGainMode, loadboxMode, loadCompensation,
        latencyMode, sync, outputFreq, fanControl, brightness
    };

    inline constexpr int numRows = 20;

    struct Item
    {
        juce::String text;
        int id;
    };

    /** The row's caption, trailing blank included where it has one. */
    juce::String getCaption (Row row);

    /** The parameter the row writes on that model, or -1 when the model has no such row. */
    int getParameter (Row row, int productType);

    /** The list items of the row on that model, in display order; none for the
        brightness slider or a row the model does not have. */
    std::vector<Item> getItems (Row row, int productType);

    /** The rows a model's refresh compares, in the refresh order. */
    std::vector<Row> getRefreshOrder (int productType);

    /** KR-404 family: "Output" follows the Input setting (raw value). */
    bool isOutputEnabled (int inputValue);

    /** KR-404 family: "Load Compensation " follows the Input setting, and on the
        Orrel also the Loadbox Mode (raw values). */
    bool isLoadCompensationEnabled (int productType, int inputValue, int loadboxValue);

    /** major + minor / 100 with two decimals (2, 5 gives "2.05"). */
    juce::String formatFirmwareVersion (int major, int minor);

    /** The unit's temperature: "41 °C". */
    juce::String formatTemperature (int degrees);
}
