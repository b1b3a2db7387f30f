#pragma once

#include "device/CabinetInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** How the Vanta-family editors make a browser entry the cabinet the unit plays: a slot
    of the unit by its parameters, a computer cabinet or user impulse into the unit's
    temporary memory. The editors differ only in the options. */
namespace CabinetLoading
{
    struct Editor
    {
        std::function<int (int)> peekParameter;
        std::function<void (int, int)> sendParameter;
        std::function<void (const juce::String&)> showWaitText;
        int& simulationMode;
        /** The arcade editor ignores user impulse files. */
        bool userImpulses = true;
        /** Set by the arcade: a pause after a slot change so the unit has it before the refresh. */
        int unitSlotPauseMs = 0;
        /** Called after a computer cabinet was sent (the arcade sets its arrows' cursor). */
        std::function<void()> afterComputerCabinet;
        /** Told why a user impulse file cannot be played; nothing was sent. */
        std::function<void (const juce::String&)> refuseImpulse;
    };

    /** Sends what the unit needs to play the entry; false when the entry was ignored or
        refused (nothing sent, nothing to refresh). */
    bool load (const CabinetInfo& entry, Editor& editor);

    /** What an editor puts back when the preview it asked for could not be downloaded. */
    struct PreviewFallback
    {
        /** The cabinet the editor shows: still the preview, unless another was picked since. */
        CabinetInfo& current;
        /** What played before the preview; no name when nothing did in this editor. */
        const CabinetInfo& playedBefore;
        juce::Component* waitLabel;
        int& simulationMode;
        std::function<void (int, int)> sendParameter;
        /** The editor's own load of a browser entry. */
        std::function<void (const CabinetInfo&)> play;
        /** Finds the cabinet the unit plays and shows it again. */
        std::function<void()> refreshCabinet;
        std::function<void (const juce::String&)> showError;
    };

    /** While the preview is still what the editor shows: plays again what played before
        (or the unit's own slot) and tells the user the download failed. */
    void previewDownloadFailed (const PreviewFallback& fallback);
}
