/*
 * Ties a requested firmware update to one unit by keeping its serial in the controller, next to
 * the firmware version and loss count of that moment. When a write starts on a unit with another
 * serial, the request is dropped.
 */
#include "device/FirmwareUpdateRun.h"

#include "device/MainTraitement.h"

namespace
{
    // The migration steps that wait for the update of the unit it was asked for.
    constexpr int migrationUpdateRequested = 7;
    constexpr int migrationUpdateRequestedToo = 8;
}

void FirmwareUpdateRun::noteRequested (MainTraitement& c)
{
    c.mUpdateRequestSerial = c.getSerial();
    c.mFirmwareBeforeUpdate = { c.mFirmwareVersion[2].load(), c.mFirmwareVersion[3].load() };
    c.mUnitLossesAtUpdateRequest = c.mUnitLosses.load();
}

bool FirmwareUpdateRun::isFor (const MainTraitement& c, const juce::String& serial)
{
    return c.mUpdateRequestSerial.isEmpty() || c.mUpdateRequestSerial == serial;
}

void FirmwareUpdateRun::endIfForOtherUnit (MainTraitement& c)
{
    if (isFor (c, c.getSerial()))
        return;

    c.mUpdateRequestSerial.clear();
    c.mFirmwareUpdateStart = 0;

    // Only the two steps that wait for this update go back to 0; a migration at any other step
    // goes on.
    if (const auto step = c.mMigrationStep.load(); step == migrationUpdateRequested || step == migrationUpdateRequestedToo)
        c.mMigrationStep = 0;
}
