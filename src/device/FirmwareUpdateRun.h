#pragma once

#include <juce_core/juce_core.h>

class MainTraitement;

/** The firmware update the program asked for in this run belongs to one unit: what the
    program does and says once a firmware is written is about the unit it was written to. */
namespace FirmwareUpdateRun
{
    /** Notes the selected unit as the one the update is for, with its firmware of now (the
        update start flag and the migration step are the caller's). */
    void noteRequested (MainTraitement& controller);

    /** True when the update asked for is for the unit of that serial, or for no known unit. */
    bool isFor (const MainTraitement& controller, const juce::String& serial);

    /** A firmware write starts on the selected unit: an update asked for another unit ends
        here (its start flag and its migration step), so nothing of it is said of this one. */
    void endIfForOtherUnit (MainTraitement& controller);
}
