#include "device/MainTraitement.h"

#include "usb/ReportCodec.h"
#include "usb/USBThread.h"

juce::File MainTraitement::getUserImpulseFolder() const
{
    return mUserImpulseFolder;
}

void MainTraitement::setDeviceStoreMode (int v)
{
    mStoreModeOn = (uint8_t) v;
    const uint8_t message[] = { ReportCodec::Command::storeMode, (uint8_t) v };

    // Without a writer the link is down: the flag still says what the editor asked for.
    if (auto* writer = findUsbWriteThread())
        writer->sendMessage (2, message);
}

CabinetRecord MainTraitement::getPreviewCabinetRecord() const
{
    // The preview's name and record are replaced together by the download's listener.
    const juce::ScopedLock sl (mPreviewNameLock);
    return mPreviewCabinet;
}
