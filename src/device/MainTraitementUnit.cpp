#include "device/MainTraitement.h"
#include "device/ThreadStops.h"

#include "device/AppState.h"
#include "device/ParameterMirror.h"
#include "files/FilterThread.h"
#include "usb/USBList.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

namespace
{
    constexpr juce::int64 silenceRestartMs = 5000;
    constexpr juce::int64 lostWindowStartMs = 2000;
    constexpr juce::int64 lostWindowEndMs = 4000;
    constexpr juce::int64 enumerateAfterMs = 4000;
    constexpr juce::int64 connectWaitMs = 2000;
    // The message thread never waits without bound: past these, the next tick tries again.
    constexpr juce::int64 reopenWaitMs = 3000;
    constexpr juce::int64 enumerationWaitMs = 3000;
    constexpr juce::int64 quiesceWaitMs = 1000;
    constexpr int stepSearchLimit = 100;
    // Migration steps of an update already requested from the unit (shown alike).
    constexpr int migrationUpdateRequested = 7;
    constexpr int migrationUpdateRequestedToo = 8;

    juce::int64 nowMs() { return juce::Time::currentTimeMillis(); }

    bool silenceRestartsModel (int productType)
    {
        return productType == 1 || productType == 2 || productType == 6;
    }

    bool bothConnected()
    {
        auto* reader = findUsbReadThread();
        auto* writer = findUsbWriteThread();
        return reader != nullptr && writer != nullptr && reader->connected && writer->connected;
    }

    /** Polls every millisecond until the condition holds or the time is up. */
    template <typename Condition, typename EachPass>
    bool waitFor (juce::int64 limitMs, Condition condition, EachPass eachPass)
    {
        const auto started = nowMs();

        while (! condition())
        {
            if (nowMs() - started > limitMs)
                return false;

            eachPass();
            juce::Thread::sleep (1);
        }

        return true;
    }
}

//==============================================================================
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

    if (timerID == watchdogTimerId)
    {
        publishTransferEnds();

        if (mReconnectRequested.load() != 0)
            restartLink();
        else if (bothConnected())
            watchLinkedUnit();
        else
            watchLostUnit();
    }
    else if (timerID == deviceListTimerId)
    {
        followDeviceList();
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

void MainTraitement::restartLink()
{
    mReconnectRequested = 0;
    notifyListeners();

    if (mProductType.load() != 0)
    {
        mDeviceInfoReceived = 0;

        if (auto* reader = findUsbReadThread())
        {
            reader->go = false;
            reader->setConnected (false);
            reader->reopen = true;
        }

        if (auto* writer = findUsbWriteThread())
        {
            writer->enabled = false;
            writer->setConnected (false);
            writer->linkDown = true;
        }

        getUsbReadThread (true);
        getUsbWriteThread (true);
    }

    auto* reader = getUsbReadThread (false);
    auto* writer = getUsbWriteThread (false);

    if (reader == nullptr || writer == nullptr)
        return;

    const bool acknowledged = waitFor (reopenWaitMs,
                                       [&] { return ! reader->reopen && ! writer->linkDown; },
                                       [this] { mDeviceInfoReceived = 0; });

    if (! acknowledged)
    {
        mReconnectRequested = 1;
        return;
    }

    reader->go = true;
    writer->enabled = true;

    // No second restart may overlap this one while it waits.
    stopTimer (watchdogTimerId);
    waitFor (connectWaitMs,
             [&] { return reader->connected && writer->connected; },
             [this] { mDeviceInfoReceived = 0; });
    startTimer (watchdogTimerId, watchdogPeriodMs);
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

void MainTraitement::takeFirstListedUnit()
{
    const auto list = getDeviceList();
    const auto first = list.isEmpty() ? USBDeviceEntry() : list.getReference (0);

    setSerial (first.serial);
    mProductType = first.deviceType;
    setDeviceName (first.name);
    setDevicePath (first.devicePath);
}

bool MainTraitement::runEnumerationPass (USBList& enumerator)
{
    return enumerator.startPass() && enumerator.waitForPass ((int) enumerationWaitMs);
}

void MainTraitement::followDeviceList()
{
    if (mReconnectRequested.load() != 0)
        return;

    auto* enumerator = getUsbDeviceList();

    if (enumerator == nullptr)
        return;

    if (bothConnected())
    {
        if (mDeviceCount.load() == 0)
            enumerator->startPass();

        return;
    }

    if (nowMs() - mLastSeenTime.load() <= enumerateAfterMs)
        return;

    mDeviceInfoReceived = 0;

    if (! runEnumerationPass (*enumerator))
        return;

    if (mDeviceCount.load() > 0)
    {
        resetDeviceState();
        mReconnectRequested = 1;

        if (mLaunchedForUnit == 0)
        {
            takeFirstListedUnit();
            buildFactoryPresetList();
        }
    }
    else
    {
        mProductType = 0;
    }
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
        setSerial ({});
    }

    for (auto& byte : mFirmwareVersion)
        byte = 255;

    setDeviceName ({});
    mDeviceInfoReceived = 0;
    mLinkMode = 0;
    mDeviceInfoByte = 0;

    // A newly selected unit gets its one-time questions again.
    mAskDefaultCabinets = 1;
    mFirmwareCheckRequested = 0;

    // An update the unit was asked to restart for goes on across that restart; any other
    // answer of the backup window was for the unit as it was.
    if (const auto step = mMigrationStep.load(); step != migrationUpdateRequested && step != migrationUpdateRequestedToo)
        mMigrationStep = 0;
}

void MainTraitement::quiesceLink()
{
    // The threads leave their I/O loops first, so that none writes into the
    // records while the reset clears them.
    auto* reader = findUsbReadThread();
    auto* writer = findUsbWriteThread();

    if (reader != nullptr)
    {
        reader->go = false;
        reader->reopen = true;
    }

    if (writer != nullptr)
    {
        writer->enabled = false;
        writer->linkDown = true;
    }

    waitFor (quiesceWaitMs,
             [&] { return (reader == nullptr || ! reader->connected) && (writer == nullptr || ! writer->connected); },
             [] {});
}

void MainTraitement::selectUnit (juce::String serial, int deviceType, juce::String name, juce::String devicePath)
{
    quiesceLink();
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

void MainTraitement::stepUnit (int direction)
{
    auto enumerator = USBList::create();

    if (! runEnumerationPass (*enumerator))
    {
        // Not deleted while its thread runs: it is left to end on its own.
        if (! ThreadStops::stopWithin (*enumerator, (int) enumerationWaitMs))
            ThreadStops::release (std::move (enumerator));

        return;
    }

    const auto list = getDeviceList();
    const int count = list.size();

    if (count < 2)
        return;

    const auto serial = getSerial();
    const auto path = getDevicePath();
    int position = -1;

    for (int i = 0; i < juce::jmin (count, stepSearchLimit); ++i)
    {
        const auto& entry = list.getReference (i);

        if (entry.deviceType == 0)
            break;

        if (entry.serial == serial && entry.devicePath == path)
        {
            position = i;
            break;
        }
    }

    if (position < 0)
        return;

    const int target = (position + direction + count) % count;
    const auto entry = list[target];
    selectUnit (entry.serial, entry.deviceType, entry.name, entry.devicePath);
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
            entry.deviceType = productType;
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
