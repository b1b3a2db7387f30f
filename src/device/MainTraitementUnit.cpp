#include "device/MainTraitement.h"

#include "device/AppState.h"
#include "device/CabinetSlotLock.h"
#include "device/ParameterMirror.h"
#include "files/FilterThread.h"
#include "usb/LinkClock.h"
#include "usb/USBList.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

namespace
{
    constexpr juce::int64 silenceRestartMs = 5000;
    constexpr juce::int64 lostWindowStartMs = 2000;
    constexpr juce::int64 lostWindowEndMs = 4000;
    // Migration steps of an update already requested from the unit (shown alike).
    constexpr int migrationUpdateRequested = 7;
    constexpr int migrationUpdateRequestedToo = 8;

    juce::int64 nowMs() { return LinkClock::nowMs(); }

    bool silenceRestartsModel (int productType)
    {
        return productType == 1 || productType == 2 || productType == 6;
    }
}

//==============================================================================
void MainTraitement::timerCallback (int timerID)
{
    if (isQuitting())
    {
        stopTimer (watchdogTimerId);
        stopTimer (linkStepTimerId);

        if (auto* reader = findUsbReadThread())
            reader->reopen = true;

        if (auto* writer = findUsbWriteThread())
            writer->linkDown = true;

        return;
    }

    if (timerID == watchdogTimerId)
    {
        // A restart under way holds the watchdog, as its waits did.
        if (isLinkRestarting())
            return;

        postTransferEnds();

        // The threads may not have dropped their flags yet: a gone unit is not seen as linked.
        const bool unitGone = mUnitGone.exchange (0) != 0;

        if (unitGone)
            treatUnitAsLost();

        if (mReconnectRequested.load() != 0)
            restartLink();
        else if (usbLinkConnected() && ! unitGone)
            watchLinkedUnit();
        else
            watchLostUnit();
    }
    else if (timerID == deviceListTimerId)
    {
        followDeviceList();
    }
    else if (timerID == linkStepTimerId)
    {
        stepLink();
    }
    else if (timerID == auditionTimerId)
    {
        sendPendingAudition();
    }
    else if (timerID == chainTimerId)
    {
        chainTimerTick();
    }
    else if (timerID == storeModeTimerId)
    {
        continueVendoryMode();
    }
}

void MainTraitement::watchLinkedUnit()
{
    mLastSeenTime = nowMs();
    followChainTransferProgress();

    if (nowMs() - mLastMessageTime.load() > silenceRestartMs && silenceRestartsModel (mProductType.load()))
        mReconnectRequested = 1;
}

void MainTraitement::watchLostUnit()
{
    const auto sinceSeen = nowMs() - mLastSeenTime.load();

    if (sinceSeen <= lostWindowStartMs || sinceSeen > lostWindowEndMs)
        return;

    mDeviceInfoReceived = 0;

    if (getSerial().isNotEmpty())
    {
        mReconnectRequested = 1;
        return;
    }

    resetDeviceState();

    if (mLaunchedForUnit == 0)
        takeFirstListedUnit();

    mReconnectRequested = 1;
}

void MainTraitement::treatUnitAsLost()
{
    // As if the link had dropped when the lost window opens: the retry with the same serial
    // comes now, and the enumeration that lets the unit go follows the window as after any loss.
    mDeviceInfoReceived = 0;
    mLastSeenTime = juce::jmin (mLastSeenTime.load(), nowMs() - lostWindowStartMs - 1);

    // The list is looked at once more now, not only when the enumeration rule acts: the shell
    // names the unit in the window's title for as long as it is listed.
    if (auto* enumerator = getUsbDeviceList())
        enumerator->startPass();
}

void MainTraitement::takeFirstListedUnit()
{
    const auto list = getDeviceList();
    const auto first = list.isEmpty() ? USBDeviceEntry() : list.getReference (0);

    setSerial (first.serial);
    mProductType = first.deviceType;
    setDeviceName (first.name);
    setDevicePath (first.devicePath);
}

//==============================================================================
void MainTraitement::resetDeviceState()
{
    mStoreModeOn = 0;
    // A unit found again starts outside the store, so the store button opens it afresh.
    mStoreModeEntered = 0;
    mStoreModePending = -1;
    stopTimer (storeModeTimerId);
    mPresetDeviceMode = 1;
    mMirrorReset = 1;
    mFolderChanged = 0;

    mUserImpulseNameCount = 0;

    for (auto& name : mUserImpulseNames)
        name.clear();

    getGlobalFilterThread().stopAndReset (true);
    clearUnitRecords();

    if (mLaunchedForUnit == 0)
    {
        mProductType = 0;
        setSerial ({});
    }

    setDeviceName ({});

    // A newly selected unit gets its one-time questions again.
    mAskDefaultCabinets = 1;
    mFirmwareCheckRequested = 0;

    // An update the unit was asked to restart for goes on across that restart; any other
    // answer of the backup window was for the unit as it was.
    if (const auto step = mMigrationStep.load(); step != migrationUpdateRequested && step != migrationUpdateRequestedToo)
        mMigrationStep = 0;
}

void MainTraitement::clearUnitRecords()
{
    mCabinetListReceived = 0;
    mPresetNamesReceived = 0;

    for (auto& flag : mUserBankReceived)
        flag = 0;

    getGlobalFilterThread().forgetUnit();

    {
        const juce::ScopedLock sl (mPresetNameLock);

        for (auto& name : mPresetNames)
            name.clear();
    }

    resetParameterMirror();

    {
        const juce::ScopedLock sl (getCabinetSlotLock());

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
    }

    mNamesChanged = 0;
    mParametersChanged = 0;
    mPresetSwitchEnabled = 1;
    mPresetSwitched = 1;

    for (auto& byte : mFirmwareVersion)
        byte = 255;

    mDeviceInfoReceived = 0;
    mLinkMode = 0;
    mDeviceInfoByte = 0;
}

void MainTraitement::selectUnit (juce::String serial, int deviceType, juce::String name, juce::String devicePath)
{
    // The threads are told to leave without a wait; what they still write before they have
    // is cleared again once they have left (scrubUnitRecordsIfDue).
    if (quiesceLink())
    {
        mRecordsScrubDue = true;
        mScrubProductType = deviceType;
    }

    // A restart under way was for the unit left: the one requested below replaces it.
    if (isLinkRestarting())
        endRestart();

    resetDeviceState();
    setSerial (serial);
    mProductType = deviceType;
    setDeviceName (name);
    setDevicePath (devicePath);
    mReconnectRequested = 1;
}

void MainTraitement::selectNextUnit()
{
    stepUnit (1);
}

void MainTraitement::selectPreviousUnit()
{
    stepUnit (-1);
}

//==============================================================================
juce::String MainTraitement::getSerial() const
{
    const juce::ScopedLock sl (mIdentityLock);
    return mSerial;
}

juce::String MainTraitement::getDeviceName() const
{
    const juce::ScopedLock sl (mIdentityLock);
    return mDeviceName;
}

juce::String MainTraitement::getDevicePath() const
{
    const juce::ScopedLock sl (mIdentityLock);
    return mDevicePath;
}

void MainTraitement::setSerial (const juce::String& serial)
{
    const juce::ScopedLock sl (mIdentityLock);
    mSerial = serial;
}

void MainTraitement::setDeviceName (const juce::String& name)
{
    const juce::ScopedLock sl (mIdentityLock);
    mDeviceName = name;
}

void MainTraitement::setDevicePath (const juce::String& path)
{
    const juce::ScopedLock sl (mIdentityLock);
    mDevicePath = path;
}

juce::Array<USBDeviceEntry> MainTraitement::getDeviceList() const
{
    const juce::ScopedLock sl (mDeviceListLock);
    return mDeviceList;
}

void MainTraitement::setDeviceList (const juce::Array<USBDeviceEntry>& list)
{
    const juce::ScopedLock sl (mDeviceListLock);
    mDeviceList = list;
    mDeviceCount = list.size();
}

void MainTraitement::setListedUnitModel (const juce::String& serial, int productType)
{
    const juce::ScopedLock sl (mDeviceListLock);

    for (auto& entry : mDeviceList)
        if (entry.serial == serial && entry.deviceType != 0 && productType > 0)
        {
            entry.deviceType = productType;
            entry.modelReported = true;
        }
}

juce::String MainTraitement::getPresetName (int slot) const
{
    const juce::ScopedLock sl (mPresetNameLock);
    return mPresetNames[slot];
}

void MainTraitement::setPresetName (int slot, const juce::String& name)
{
    const juce::ScopedLock sl (mPresetNameLock);

    if (juce::isPositiveAndBelow (slot, mPresetNames.size()))
        mPresetNames.set (slot, name);
}
