#pragma once

#include "device/CabinetInfo.h"
#include "device/CabinetRecord.h"

class MainTraitement;

/** What the Vanta-family editors show of a catalogue cabinet that the browser lists: its
    pictures with their microphone geometry, and its microphones. */
namespace CabinetPictures
{
    /** The record to show: the store preview's own for a store cabinet (false while the
        preview is not this cabinet), else the computer catalogue's record of that name with
        its geometry, or only the name and the standard geometry when the catalogue has none.
        Pictures the record lacks come from the cabinet picture folder (the name followed by
        "F", "T" or "B") or are the built-in ones. False for a user impulse. */
    bool recordFor (const CabinetInfo& cabinet, const MainTraitement& controller, CabinetRecord& record);

    /** Copies the cabinet's eight microphone names and kinds into the controller's table of
        the editor: from the unit's slot record or from the computer's record of the cabinet.
        False when neither has the cabinet (a store cabinet's come with its preview). */
    bool loadMicrophones (const CabinetInfo& cabinet, MainTraitement& controller);
}
