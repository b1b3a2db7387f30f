#include "device/MainTraitement.h"

#include "device/FirmwarePackages.h"
#include "device/FirmwareUpdateRun.h"
#include "device/ProductType.h"
#include "usb/USBThread.h"
#include "web/ListedFirmware.h"

namespace
{
    // The first Vanta-family firmware that converts the presets it finds.
    constexpr FirmwareVersion presetMovingVersion { 3, 14 };
    constexpr uint8_t restartIntoUpdateMode = 3;
    constexpr int notReported = 255;
    constexpr int updateLinkMode = 1;
    constexpr int migrationUpdateRequested = 7;

    bool updateMovesPresets (const MainTraitement& c)
    {
        const FirmwareVersion installed { c.mFirmwareVersion[2].load(), c.mFirmwareVersion[3].load() };
        return isVantaFamily (c.mProductType.load()) && presetMovingVersion.isNewerThan (installed);
    }
}

bool MainTraitement::needsBackupBeforeFirmwareUpdate() const
{
    const auto serial = getSerial();
    return updateMovesPresets (*this) && (serial.isEmpty() || serial != mVerifiedBackupSerial);
}

juce::Result MainTraitement::checkFirmwarePackage() const
{
    const auto productType = mProductType.load();
    const auto package = FirmwarePackages::chooseUpdatePackage (mBinariesFolder, productType, ListedFirmware::fits);

    if (! package.has_value())
        return juce::Result::fail (ListedFirmware::findPackageNotAsListed (mBinariesFolder, productType).has_value()
                                       ? juce::String (ListedFirmware::notAsListedText)
                                       : juce::String ("No firmware file for this unit was found in the Binaries folder."));

    return FirmwarePackages::checkUpdatePackage (*package, productType);
}

MainTraitement::FirmwareRestart MainTraitement::requestFirmwareUpdateMode()
{
    // A unit in its update mode with nothing to take stays there until it is switched off.
    if (checkFirmwarePackage().failed())
        return FirmwareRestart::noPackage;

    if (needsBackupBeforeFirmwareUpdate())
        return FirmwareRestart::backupFirst;

    FirmwareUpdateRun::noteRequested (*this);

    // Its presets saved and checked in this run: once updated, the backup window reports the
    // presets' new layout, whichever window asked for the restart.
    if (updateMovesPresets (*this))
        mMigrationStep = migrationUpdateRequested;

    // In its update mode already, the unit needs no command 3: the update screen takes over.
    if (mLinkMode.load() != updateLinkMode)
    {
        const uint8_t message[] = { restartIntoUpdateMode };
        getUsbWriteThread (false)->sendMessage (1, message);
    }

    mFirmwareUpdateStart = 1;
    return FirmwareRestart::requested;
}

bool MainTraitement::reportsFirmwareNewerThanBeforeUpdate() const
{
    if (mUpdateRequestSerial.isEmpty())
        return true;

    // Another unit was not updated by this run, whatever it reports.
    if (mUpdateRequestSerial != getSerial())
        return false;

    const FirmwareVersion before { mFirmwareBeforeUpdate[0], mFirmwareBeforeUpdate[1] };
    const FirmwareVersion now { mFirmwareVersion[2].load(), mFirmwareVersion[3].load() };
    return now.major != notReported && (before.major == notReported || now.isNewerThan (before));
}

bool MainTraitement::updateRestartLapsed() const
{
    return mFirmwareUpdateStart.load() != 0 && mUnitLosses.load() != mUnitLossesAtUpdateRequest
        && mLinkMode.load() == 2 && mFirmwareVersion[2].load() != notReported
        && mUpdateRequestSerial.isNotEmpty() && mUpdateRequestSerial == getSerial()
        && ! reportsFirmwareNewerThanBeforeUpdate();
}

void MainTraitement::noteMigrationBackupVerified()
{
    mVerifiedBackupSerial = getSerial();
}
