#include "device/MainTraitement.h"

#include "device/FirmwarePackages.h"
#include "device/ProductType.h"
#include "usb/USBThread.h"

namespace
{
    // The first Vanta-family firmware that converts the presets it finds.
    constexpr FirmwareVersion presetMovingVersion { 3, 14 };
    constexpr uint8_t restartIntoUpdateMode = 3;
}

bool MainTraitement::needsBackupBeforeFirmwareUpdate() const
{
    const FirmwareVersion installed { mFirmwareVersion[2].load(), mFirmwareVersion[3].load() };
    const auto serial = getSerial();

    return isVantaFamily (mProductType.load())
        && presetMovingVersion.isNewerThan (installed)
        && (serial.isEmpty() || serial != mVerifiedBackupSerial);
}

bool MainTraitement::requestFirmwareUpdateMode()
{
    if (needsBackupBeforeFirmwareUpdate())
        return false;

    const uint8_t message[] = { restartIntoUpdateMode };
    getUsbWriteThread (false)->sendMessage (1, message);
    mFirmwareUpdateStart = 1;
    return true;
}

void MainTraitement::noteMigrationBackupVerified()
{
    mVerifiedBackupSerial = getSerial();
}
