// The link's steps that wait for the USB threads or the enumerator: the restart of both
// threads, the enumeration passes of timer 1 and of the unit steps. None of them waits on
// the message thread: each records where it is, and the link-step timer takes it on.
#include "device/MainTraitement.h"

#include "device/AppState.h"
#include "device/ProductType.h"
#include "usb/LinkClock.h"
#include "usb/USBList.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"
#include "usb/UnitDiscovery.h"

namespace
{
    constexpr juce::int64 enumerateAfterMs = 4000;
    constexpr juce::int64 connectWaitMs = 2000;
    // The stop waits of the threads being replaced; a thread still running past its wait is
    // left to end on its own (never force-stopped) and the restart goes on.
    constexpr juce::int64 readerStopWaitMs = 5000;
    constexpr juce::int64 writerStopWaitMs = 1000;
    // Past these the step gives up and a later tick tries again.
    constexpr juce::int64 reopenWaitMs = 3000;
    constexpr juce::int64 enumerationWaitMs = 3000;
    constexpr int stepSearchLimit = 100;

    juce::int64 nowMs() { return LinkClock::nowMs(); }
}

//==============================================================================
void MainTraitement::restartLink()
{
    mReconnectRequested = 0;
    ++mLinkRestarts;
    notifyListeners();

    // A unit taken as a model that no family drives would get no link opening, and never say
    // again what it is: it is opened as any unit just found.
    if (getSerial().isNotEmpty() && getProductFamily (mProductType.load()) == ProductFamily::none)
        mProductType = UnitDiscovery::discoveredDeviceType;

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

        retireUsbReadThread();
        retireUsbWriteThread();
        mUnitGone = 0; // what the replaced reader saw belongs to the link being left
        enterRestartPhase (RestartPhase::stopping);
    }
    else
    {
        enterRestartPhase (RestartPhase::reopening);
    }

    // Whatever is ready already goes on at once.
    stepRestart();
    updateLinkStepTimer();
}

void MainTraitement::enterRestartPhase (RestartPhase phase)
{
    mRestartPhase = phase;
    mRestartPhaseStart = nowMs();
}

void MainTraitement::endRestart()
{
    mRestartPhase = RestartPhase::idle;

    // The watchdog's period starts again after a restart, as it did after its waits.
    if (! isQuitting())
        startTimer (watchdogTimerId, watchdogPeriodMs);
}

void MainTraitement::stepRestart()
{
    const auto elapsed = nowMs() - mRestartPhaseStart;

    switch (mRestartPhase)
    {
        case RestartPhase::idle:
            return;

        case RestartPhase::stopping:
        {
            // The replaced threads leave their loops before the new ones open the unit, so
            // that no two readers share its reports.
            const bool readersLeft = ! retiredUsbReadThreadsRunning() || elapsed >= readerStopWaitMs;
            const bool writersLeft = ! retiredUsbWriteThreadsRunning() || elapsed >= writerStopWaitMs;

            if (! readersLeft || ! writersLeft)
            {
                mDeviceInfoReceived = 0;
                return;
            }

            deleteEndedUsbReadThreads (true);
            deleteEndedUsbWriteThreads (true);
            scrubUnitRecordsIfDue();

            if (isQuitting())
            {
                mRestartPhase = RestartPhase::idle;
                return;
            }

            getUsbReadThread (false);
            getUsbWriteThread (false);
            enterRestartPhase (RestartPhase::reopening);
            stepRestart();
            return;
        }

        case RestartPhase::reopening:
        {
            auto* reader = getUsbReadThread (false);
            auto* writer = getUsbWriteThread (false);

            if (reader == nullptr || writer == nullptr)
            {
                mRestartPhase = RestartPhase::idle;
                return;
            }

            if (reader->reopen || writer->linkDown)
            {
                mDeviceInfoReceived = 0;

                if (elapsed > reopenWaitMs)
                {
                    // The watchdog keeps its period: its next tick restarts again.
                    mRestartPhase = RestartPhase::idle;
                    mReconnectRequested = 1;
                }

                return;
            }

            scrubUnitRecordsIfDue();
            reader->go = true;
            writer->enabled = true;

            // No second restart may overlap this one while it waits.
            stopTimer (watchdogTimerId);
            enterRestartPhase (RestartPhase::connecting);
            stepRestart();
            return;
        }

        case RestartPhase::connecting:
        {
            auto* reader = findUsbReadThread();
            auto* writer = findUsbWriteThread();

            if (reader != nullptr && writer != nullptr && reader->connected && writer->connected)
            {
                endRestart();
                return;
            }

            mDeviceInfoReceived = 0;

            if (elapsed > connectWaitMs)
                endRestart();

            return;
        }
    }
}

bool MainTraitement::quiesceLink()
{
    // The threads leave their I/O loops: once they have, nothing more is written into the
    // records that the reset clears.
    auto* reader = findUsbReadThread();
    auto* writer = findUsbWriteThread();
    const bool running = (reader != nullptr && reader->isThreadRunning()) || (writer != nullptr && writer->isThreadRunning());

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

    return running;
}

void MainTraitement::scrubUnitRecordsIfDue()
{
    if (! mRecordsScrubDue)
        return;

    mRecordsScrubDue = false;

    // What the threads wrote between the unit change and their leaving belongs to the unit
    // left (its model among it): cleared again, for the chosen unit.
    clearUnitRecords();
    mProductType = mScrubProductType;
}

//==============================================================================
void MainTraitement::followDeviceList()
{
    if (mReconnectRequested.load() != 0 || isLinkRestarting())
        return;

    auto* enumerator = getUsbDeviceList();

    if (enumerator == nullptr)
        return;

    // Linked: the list is kept fresh for the device menu, which shows the last pass's units.
    if (usbLinkConnected())
    {
        enumerator->startPass();
        return;
    }

    if (nowMs() - mLastSeenTime.load() <= enumerateAfterMs || mListPassPending)
        return;

    mDeviceInfoReceived = 0;

    if (! enumerator->startPass())
        return;

    mListPassPending = true;
    mListPassStart = nowMs();
    updateLinkStepTimer();
}

void MainTraitement::takeListPassResult()
{
    // The link may have come back, or another unit been chosen, while the pass ran.
    if (mReconnectRequested.load() != 0 || isLinkRestarting() || usbLinkConnected())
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
void MainTraitement::stepUnit (int direction)
{
    mStepDirection = direction;

    if (mStepEnumerator != nullptr)
        return; // the pass under way serves this step too

    mStepEnumerator = USBList::create();

    if (! mStepEnumerator->startPass())
    {
        releaseUsbList (std::move (mStepEnumerator));
        return;
    }

    mStepStart = nowMs();
    updateLinkStepTimer();
}

void MainTraitement::finishUnitStep()
{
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

    const int target = (position + mStepDirection + count) % count;
    const auto entry = list[target];
    selectUnit (entry.serial, entry.deviceType, entry.name, entry.devicePath);
}

//==============================================================================
void MainTraitement::stepLink()
{
    deleteEndedUsbLinkThreads();
    stepRestart();

    if (mListPassPending)
    {
        auto* enumerator = getUsbDeviceList();

        if (enumerator == nullptr || nowMs() - mListPassStart > enumerationWaitMs)
        {
            mListPassPending = false; // a later tick starts another
        }
        else if (enumerator->waitForPass (0))
        {
            mListPassPending = false;
            takeListPassResult();
        }
    }

    if (mStepEnumerator != nullptr)
    {
        const bool ended = mStepEnumerator->waitForPass (0);

        if (ended || nowMs() - mStepStart > enumerationWaitMs)
        {
            releaseUsbList (std::move (mStepEnumerator));

            if (ended)
                finishUnitStep();
        }
    }

    updateLinkStepTimer();
}

bool MainTraitement::hasPendingLinkSteps() const noexcept
{
    return isLinkRestarting() || mListPassPending || mStepEnumerator != nullptr;
}

void MainTraitement::updateLinkStepTimer()
{
    const bool wanted = hasPendingLinkSteps() && ! isQuitting();

    if (wanted && ! isTimerRunning (linkStepTimerId))
        startTimer (linkStepTimerId, linkStepPeriodMs);
    else if (! wanted)
        stopTimer (linkStepTimerId);
}

void MainTraitement::noteUnitGone()
{
    mDeviceInfoReceived = 0;
    mUnitGone = 1;
    ++mUnitLosses;
}
