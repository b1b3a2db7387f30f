#pragma once

#include "web/DownloadUpdateThread.h"

/** The firmware check is over and the update service's list named that file: a check that
    ended without the list (the service away, a request timed out) names nothing. */
inline bool listNamed (const juce::File& firmwareFile)
{
    auto& updates = getDownloadUpdateThread();
    return ! updates.isFirmwareCheckPending() && updates.findListedFirmware (firmwareFile).has_value();
}
