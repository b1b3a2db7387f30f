#include "device/MainTraitement.h"

#include "device/AppState.h"
#include "device/ParameterMirror.h"
#include "files/FilterThread.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

void MainTraitement::timerCallback (int timerID)
{
    if (isQuitting())
    {
        stopTimer (watchdogTimerId);

        if (auto* reader = findUsbReadThread())
            reader->reopen = true;

        if (auto* writer = findUsbWriteThread())
            writer->linkDown = true;

        return;
    }

    juce::ignoreUnused (timerID);
}

void MainTraitement::resetDeviceState()
{
    mStoreModeOn = 0;
    mMirrorReset = 1;
    mFolderChanged = 0;

    mUserImpulseNameCount = 0;

    for (auto& name : mUserImpulseNames)
        name.clear();

    mCabinetListReceived = 0;
    mPresetNamesReceived = 0;

    for (auto& flag : mUserBankReceived)
        flag = 0;

    getGlobalFilterThread().stopAndReset (true);

    for (auto& name : mPresetNames)
        name.clear();

    resetParameterMirror();

    for (auto& record : mKRCabinetSlots)
        record.bytes.fill (0);

    for (auto& record : mKRCabinetSlotsIncoming)
    {
        record.bytes.fill (0);
        record.bytes[CabinetSlotRecord::sizeCodeOffset] = 8;
    }

    for (auto& record : mVantaCabinetSlots)
        record.bytes.fill (0);

    for (auto& record : mVantaCabinetSlotsIncoming)
    {
        record.bytes.fill (0);
        record.bytes[CabinetSlotRecord::sizeCodeOffset] = 8;
    }

    for (auto& bank : mUserImpulseSlots)
        for (auto& record : bank)
            record.bytes.fill (255);

    for (auto& bank : mUserImpulseSlotsIncoming)
        for (auto& record : bank)
            record.bytes.fill (0);

    mNamesChanged = 0;
    mParametersChanged = 0;
    mPresetSwitchEnabled = 1;
    mPresetSwitched = 1;

    if (mLaunchedForUnit == 0)
    {
        mProductType = 0;
        mSerial.clear();
    }

    for (auto& byte : mFirmwareVersion)
        byte = 255;

    mDeviceName.clear();
    mDeviceInfoReceived = 0;
    mLinkMode = 0;
    mDeviceInfoByte = 0;
}

void MainTraitement::selectUnit (juce::String serial, int deviceType, juce::String name, juce::String devicePath)
{
    resetDeviceState();
    mSerial = serial;
    mProductType = deviceType;
    mDeviceName = name;
    mDevicePath = devicePath;
    mReconnectRequested = 1;
}
