#include "device/MainTraitement.h"

#include "device/FirmwarePackages.h"
#include "device/ProductType.h"
#include "usb/USBThread.h"

namespace
{
    // The first Vanta-family firmware that converts the presets it finds.
    constexpr FirmwareVersion presetMovingVersion { 3, 14 };
    constexpr uint8_t restartIntoUpdateMode = 3;
    constexpr int notReported = 255;
}

bool MainTraitement::needsBackupBeforeFirmwareUpdate() const
{
    const FirmwareVersion installed { mFirmwareVersion[2].load(), mFirmwareVersion[3].load() };
    const auto serial = getSerial();

    return isVantaFamily (mProductType.load())
        && presetMovingVersion.isNewerThan (installed)
        && (serial.isEmpty() || serial != mVerifiedBackupSerial);
}

juce::Result MainTraitement::checkFirmwarePackage() const
{
    const auto productType = mProductType.load();
    const auto package = FirmwarePackages::chooseUpdatePackage (mBinariesFolder, productType);

    if (! package.has_value())
        return juce::Result::fail ("No firmware file for this unit was found in the Binaries folder.");

    return FirmwarePackages::checkUpdatePackage (*package, productType);
}

MainTraitement::FirmwareRestart MainTraitement::requestFirmwareUpdateMode()
{
    // A unit in its update mode with nothing to take stays there until it is switched off.
    if (checkFirmwarePackage().failed())
        return FirmwareRestart::noPackage;

    if (needsBackupBeforeFirmwareUpdate())
        return FirmwareRestart::backupFirst;

    mUpdateRequestSerial = getSerial();
    mFirmwareBeforeUpdate = { mFirmwareVersion[2].load(), mFirmwareVersion[3].load() };

    const uint8_t message[] = { restartIntoUpdateMode };
    getUsbWriteThread (false)->sendMessage (1, message);
    mFirmwareUpdateStart = 1;
    return FirmwareRestart::requested;
}

bool MainTraitement::reportsFirmwareNewerThanBeforeUpdate() const
{
    if (mUpdateRequestSerial.isEmpty() || mUpdateRequestSerial != getSerial())
        return true;

    const FirmwareVersion before { mFirmwareBeforeUpdate[0], mFirmwareBeforeUpdate[1] };
    const FirmwareVersion now { mFirmwareVersion[2].load(), mFirmwareVersion[3].load() };
    return now.major != notReported && (before.major == notReported || now.isNewerThan (before));
}

void MainTraitement::noteMigrationBackupVerified()
{
    mVerifiedBackupSerial = getSerial();
}
