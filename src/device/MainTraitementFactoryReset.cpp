// The factory reset chain: the unit's cabinets, user impulses, presets and setup back
// to their factory content, one step after another, moved on by the unit's reports.
#include "device/MainTraitement.h"

#include "device/ThreadStops.h"

#include "device/FactoryCabinetNames.h"
#include "device/Log.h"
#include "device/Notifier.h"
#include "device/VKActionBroadcaster.h"
#include "files/LoadedPreset.h"
#include "usb/TransferEvents.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

#include <utility>
#include <vector>

namespace
{
    // Presets are sent or erased in slots 0 to 127. The preset step is over once the next slot
    // number reaches this count.
    constexpr int vantaPresetSlots = 128;
    constexpr int krPresetSlots = 100;
    constexpr int writerStopWaitMs = 1000;
    constexpr int maxUsedStatus = 128;
    // The setup step's pauses: after a group of values, and after the last of a group.
    constexpr int setupGroupPauseMs = 100;
    constexpr int setupSettlePauseMs = 3;

    bool isVanta (int productType) { return productType == 3 || productType == 4; }
    bool isKRFamily (int productType) { return productType == 1 || productType == 6; }
    // A slot counts as used when its first byte is 1 to 128, so 0 and 129 to 255 both read as
    // free. The cabinet scans below stop at the first free slot, which means they treat the list
    // as having no gaps.
    bool isUsed (const CabinetSlotRecord& r) { return r.bytes[0] >= 1 && r.bytes[0] <= maxUsedStatus; }
}

// The state of one run. A shared pointer holds it, so a timer tick that is still working keeps it
// alive when abandonFactoryReset() lets go of it. The queues hold what has not been requested yet:
// an entry leaves its queue just before its request goes out.
struct MainTraitement::FactoryReset
{
    std::vector<int> eraseQueue;
    std::vector<std::pair<int, int>> userEraseQueue; // bank 0..3, slot
    std::vector<std::pair<juce::String, int>> missing;
    int eraseTotal = 0, sendTotal = 0, userEraseTotal = 0;
    double eraseFraction = 0.0, sendFraction = 0.0;
    // Shares of a progress scale from 0 to 1: a step shows its base plus its span times the part
    // done. These starting values are replaced as soon as the cabinet check knows what there is to
    // do.
    float foreignEraseSpan = 0.1f, sendSpan = 0.5f, sendBase = 0.1f, userEraseSpan = 0.1f, userEraseBase = 0.7f,
          presetSpan = 0.15f, presetBase = 0.8f, setupValue = 0.95f;
    juce::StringArray skipped;

    // A bounded wait on the chain's timer, and the cabinet transfer it watches.
    std::function<bool()> waitCondition;
    std::function<void (bool)> waitThen;
    juce::uint32 waitUntil = 0;
    int watchedTransfer = 0;
    juce::String watchedName;

    // The weights when cabinets must be erased, sent or moved: erases fill 0 to 0.05, sends 0.05
    // to 0.6, user erases 0.7 to 0.8, presets 0.8 to 0.99. Call it after eraseForeignCabinets(),
    // because sendTotal is taken from eraseTotal: with 2 erases and a count of 30 it becomes 2 -
    // 30 + 32 = 4.
    void queuedOperationWeights (int vantaCabinetCount)
    {
        foreignEraseSpan = 0.05f; sendSpan = 0.55f; sendBase = 0.05f; userEraseSpan = 0.1f; userEraseBase = 0.7f;
        presetSpan = 0.19f; presetBase = 0.8f; setupValue = 0.99f;
        eraseFraction = sendFraction = 0.0;
        sendTotal = eraseTotal - vantaCabinetCount + 32;
    }
};

//==============================================================================
void MainTraitement::startCabinetCheck (int on)
{
    // The flag and the new state must both be in place before "CheckCabinet" goes out, since
    // handleChainMessage() drops messages while either is missing.
    mChainRunning = on;

    if (on != 1)
    {
        stopTimer (chainTimerId);
        return;
    }

    mFactoryReset = std::make_shared<FactoryReset>();
    broadcastAction ("CheckCabinet");
}

// Ends the chain early from whatever step it is in; does nothing when no chain runs. mFactoryReset
// is null afterwards, so a caller must return at once and not touch a reference to the state it
// took before.
void MainTraitement::abandonFactoryReset()
{
    if (mChainRunning.load() == 0)
        return;

    mChainRunning = 0;
    stopTimer (chainTimerId);
    mFactoryReset.reset();
    mChainStep = 0;
    mPresetCheckStep = 0;
    setOperationState (0);
    writeLogLine ("Factory reset abandoned");
    getNotifier().showMessage ("Factory Reset", "The factory reset did not finish. Reconnect the unit and run it again.");
}

// The message length is the number of bytes listed, so { 8, 0 } goes out as two bytes and { 14 }
// as one.
void MainTraitement::sendChainMessage (std::initializer_list<uint8_t> bytes)
{
    getUsbWriteThread (false)->sendMessage ((int) bytes.size(), bytes.begin());
}

//==============================================================================
void MainTraitement::handleChainMessage (const juce::String& message)
{
    // Reports that arrive outside a reset, or after it was abandoned, must not move anything; the
    // handlers below use mFactoryReset without checking it again.
    if (mChainRunning.load() == 0 || mFactoryReset == nullptr)
        return;

    if (message == "UsbTimeOut" || message == "1167" || message == "Wait_Abandoned")
    {
        // The writer drops what it still holds for the chain; the watchdog rebuilds the link.
        if (auto* writer = findUsbWriteThread())
        {
            writer->stopFlag = true;
            writer->signalThreadShouldExit();
            ThreadStops::stopWithin (*writer, writerStopWaitMs);
        }

        if (auto* reader = findUsbReadThread())
            reader->reset();

        // The requests are cleared before the chain is abandoned, so none of them is left over for
        // the next run.
        getUsbWriteThread (false)->resetRequests();
        abandonFactoryReset();
        return;
    }

    if (message == "CheckCabinet")
    {
        mChainProgress = 0.0;
        // The check needs the unit's cabinet list. If it does not come in time the step still
        // runs, with ok false, and leaves the cabinets alone.
        waitForChain ([this] { return mCabinetListReceived.load() != 0; }, [this] (bool ok) { runCabinetCheckStep (ok); });
    }
    else if (message == "EraseUserCabinets")
    {
        runUserCabinetStep();
    }
    else if (message == "CheckPreset")
    {
        mChainProgress = mFactoryReset->presetBase;
        waitForChain ([this] { return mPresetNamesReceived.load() != 0; }, [this] (bool ok) { runPresetStep (ok); });
    }
    else if (message == "CheckSetup")
    {
        runSetupStep();
    }
    else if (message == "CommandFinOperation")
    {
        chainOperationFinished();
    }
    else if (message == "CommandFinFat")
    {
        chainFileStoreFinished();
    }
}

// Runs then(true) at once, inside this call, when the condition already holds; otherwise the timer
// calls then with true once it holds or with false when chainListWaitMs has passed. There is room
// for one wait only: a second call before the first has ended replaces it.
void MainTraitement::waitForChain (std::function<bool()> condition, std::function<void (bool)> then)
{
    if (condition())
    {
        then (true);
        return;
    }

    // The message thread is not held: the chain's timer looks again every few milliseconds.
    mFactoryReset->waitCondition = std::move (condition);
    mFactoryReset->waitThen = std::move (then);
    mFactoryReset->waitUntil = juce::Time::getMillisecondCounter() + (juce::uint32) chainListWaitMs;
    startTimer (chainTimerId, chainPollMs);
}

void MainTraitement::chainTimerTick()
{
    // The local pointer keeps the state alive through this tick, even when the continuation or the
    // end of a transfer abandons the reset.
    auto chain = mFactoryReset;

    if (chain == nullptr || mChainRunning.load() == 0)
    {
        stopTimer (chainTimerId);
        return;
    }

    if (chain->waitCondition != nullptr)
    {
        const bool met = chain->waitCondition();

        if (! met && juce::Time::getMillisecondCounter() < chain->waitUntil)
            return;

        // The wait is taken out and cleared before the continuation runs, because the continuation
        // may set up the next wait, as the setup stages do. Clearing afterwards would wipe that
        // new wait.
        auto then = std::move (chain->waitThen);
        chain->waitCondition = nullptr;
        chain->waitThen = nullptr;

        // The same timer also watches a cabinet transfer, so it is stopped only when no transfer
        // is watched. This comes before the continuation, which may start the timer again.
        if (chain->watchedTransfer == 0)
            stopTimer (chainTimerId);

        then (met);
        return;
    }

    if (chain->watchedTransfer == 0)
    {
        stopTimer (chainTimerId);
        return;
    }

    // A factory cabinet the unit refuses gets no close: it is skipped and named at the end.
    if (auto ended = TransferEvents::find (chain->watchedTransfer))
    {
        // Cleared before acting on the result: chainOperationFinished() may send the next cabinet,
        // which sets a new watched transfer and restarts the timer. For an end that is neither
        // refused nor interrupted only the watching stops, and the unit's own report moves the
        // chain on.
        chain->watchedTransfer = 0;
        stopTimer (chainTimerId);

        if (ended->end == USBThread::TransferEnd::refused)
        {
            chain->skipped.add (chain->watchedName);
            chainOperationFinished();
        }
        else if (ended->end == USBThread::TransferEnd::interrupted)
        {
            abandonFactoryReset();
        }
    }
}

// Refines the progress inside one erase or send, between the jumps that chainOperationFinished()
// makes. With 4 erases, one of them done and the second half way, p is 0.5 and the value is (0.5 /
// 4 + 0.25) * 0.05 = 0.01875.
void MainTraitement::followChainTransferProgress()
{
    auto chain = mFactoryReset;

    if (chain == nullptr || mChainRunning.load() == 0 || mOperationState.load() != 1)
        return;

    const float p = isVanta (mProductType.load()) ? (findUsbReadThread() != nullptr ? findUsbReadThread()->getProgress() : 0.0f)
                                                   : (findUsbWriteThread() != nullptr ? findUsbWriteThread()->getProgress() : 0.0f);

    // A finished operation is counted by chainOperationFinished() through the fractions; counting
    // it here as well would show it twice.
    if (p >= 1.0f)
        return;

    if (mChainStep == 1 && chain->eraseTotal != 0)
        mChainProgress = (p / chain->eraseTotal + chain->eraseFraction) * chain->foreignEraseSpan;
    else if (mChainStep == 2 && chain->sendTotal != 0)
        mChainProgress = (p / chain->sendTotal + chain->sendFraction) * chain->sendSpan + chain->sendBase;
}

//==============================================================================
void MainTraitement::runCabinetCheckStep (bool listReceived)
{
    auto& chain = *mFactoryReset;
    const int productType = mProductType.load();

    if (listReceived)
    {
        mChainStep = 0;
        const bool allPresent = (isVanta (productType) || productType == 6) && hasAllFactoryCabinets();

        if (! allPresent)
        {
            const int erased = eraseForeignCabinets();

            if (erased > 0)
                mChainStep = 1;

            // The call must stay on the left of the &&: it also fills the queue of missing
            // cabinets, which is needed when erases come first and mChainStep is already 1.
            if (sendMissingFactoryCabinets (erased) && mChainStep != 1)
                mChainStep = 2;
        }

        if (mChainStep != 0)
        {
            chain.queuedOperationWeights (mVantaCabinetCount.load());
            return;
        }

        // Reached only when nothing had to be erased or sent. For a Vanta unit checkFactoryOrder()
        // itself requests the move when it returns false, so step 5 waits for the report of that
        // move.
        const bool inOrder = productType == 6 || (isVanta (productType) && checkFactoryOrder());

        if (! inOrder && isVanta (productType))
        {
            mChainStep = 5;
            chain.queuedOperationWeights (mVantaCabinetCount.load());
            return;
        }
        // Model 1's order counts as wrong but nothing is sent for it: no step waits on nothing.
    }

    // Nothing was queued for the cabinets, so the user erases take 0 to 0.3 of the progress and
    // the presets 0.3 to 0.99.
    chain.userEraseSpan = 0.3f;
    chain.userEraseBase = 0.0f;
    chain.presetSpan = 0.69f;
    chain.presetBase = 0.3f;
    chain.setupValue = 0.99f;
    mChainStep = 0;
    setOperationState (2);
    broadcastAction ("EraseUserCabinets");
}

// Compares names only and ignores their order, which checkFactoryOrder() looks at. An empty
// factory list gives false, not a match with nothing.
bool MainTraitement::hasAllFactoryCabinets()
{
    const auto names = getFactoryCabinetNames (mProductType.load());
    juce::StringArray present;
    const bool kr = isKRFamily (mProductType.load());
    const int slots = kr ? numKRCabinetSlots : numVantaCabinetSlots;

    for (int i = 0; i < slots; ++i)
    {
        const auto record = kr ? getKRCabinetSlot (i) : getVantaCabinetSlot (i);

        if (! isUsed (record))
            break;

        present.add (record.getName());
    }

    for (const auto& name : names)
        if (! present.contains (name))
            return false;

    return ! names.isEmpty();
}

// Queues each used slot whose name is not a factory name, requests the first erase and returns how
// many were found. Slots are queued in rising order and taken from the back: with 3, 7 and 9
// queued, 9 goes first, so the numbers still queued stay right even if the later slots move up
// after an erase.
int MainTraitement::eraseForeignCabinets()
{
    auto& chain = *mFactoryReset;
    const int productType = mProductType.load();
    chain.eraseQueue.clear();

    if (! isVanta (productType) && productType != 6)
        return 0;

    const auto names = getFactoryCabinetNames (productType);
    const bool kr = productType == 6;
    const int slots = kr ? numKRCabinetSlots : numVantaCabinetSlots;

    for (int i = 0; i < slots; ++i)
    {
        const auto record = kr ? getKRCabinetSlot (i) : getVantaCabinetSlot (i);

        if (! isUsed (record))
            break;

        if (! names.contains (record.getName()))
            chain.eraseQueue.push_back (i);
    }

    const int queued = (int) chain.eraseQueue.size();

    if (queued > 0)
    {
        // The state is set before the request goes out, because chainOperationFinished() uses it
        // to tell which step a report belongs to.
        setOperationState (1);
        chain.eraseTotal = queued;
        sendNextCabinetErase();
    }

    return queued;
}

// The queue must not be empty. The second argument 0 means the unit's cabinets here; user banks
// are passed as 1 and up in sendNextUserErase().
void MainTraitement::sendNextCabinetErase()
{
    auto& chain = *mFactoryReset;
    const int slot = chain.eraseQueue.back();
    chain.eraseQueue.pop_back();
    getUsbWriteThread (false)->requestCabinetErase (slot, 0);
}

// Lists the factory cabinets that are not on the unit, each with the slot it will go to. With no
// erases pending the first one is sent now; otherwise chainOperationFinished() starts them after
// the last erase.
bool MainTraitement::sendMissingFactoryCabinets (int erased)
{
    auto& chain = *mFactoryReset;
    const int productType = mProductType.load();

    if (! isVanta (productType) && productType != 6)
        return false;

    const auto names = getFactoryCabinetNames (productType);
    const bool kr = productType == 6;
    const int slots = kr ? numKRCabinetSlots : numVantaCabinetSlots;
    juce::StringArray present;
    int firstFree = slots;

    for (int i = 0; i < slots; ++i)
    {
        const auto record = kr ? getKRCabinetSlot (i) : getVantaCabinetSlot (i);

        if (! isUsed (record))
        {
            firstFree = i;
            break;
        }

        present.add (record.getName());
    }

    // With no free slot the first free one is the count itself, less the erases to come.
    int nextSlot = firstFree - erased;
    chain.missing.clear();

    for (const auto& name : names)
        if (! present.contains (name) && nextSlot < slots)
            chain.missing.emplace_back (name, nextSlot++);

    if (chain.missing.empty())
        return false;

    setOperationState (1);

    if (erased == 0)
        return sendNextMissingFactoryCabinet() || true;

    return true;
}

// Takes cabinets from the front of the queue until one is really sent, and returns false when the
// queue runs out first. The caller must then move the chain on itself, since no report will come.
bool MainTraitement::sendNextMissingFactoryCabinet()
{
    auto& chain = *mFactoryReset;

    // Cabinets that cannot be read are skipped and named at the end.
    while (! chain.missing.empty())
    {
        // This has to be a copy: the entry it comes from is erased on the next line, while name
        // and slot are used after that.
        const auto [name, slot] = chain.missing.front();
        chain.missing.erase (chain.missing.begin());
        const bool sent = isVanta (mProductType.load()) ? sendFactoryCabinetVanta (name, slot)
                                                         : sendFactoryCabinetKR (name, slot);

        if (sent)
        {
            // The transfer's number is kept so that the timer can notice a refusal, for which the
            // unit sends no closing report.
            chain.watchedTransfer = getUsbWriteThread (false)->getLastTransferId();
            chain.watchedName = name;
            startTimer (chainTimerId, chainPollMs);
            return true;
        }

        chain.skipped.add (name);
    }

    return false;
}

// Finds the first slot that holds the wrong name and requests one move for it, returning false;
// true means there is nothing to move. With names A, B, C and slots A, C, B, slot 1 should hold B,
// which is found in slot 2, so a move from 2 to 1 is requested. Further moves need further calls,
// made after the unit has stored the last one.
bool MainTraitement::checkFactoryOrder()
{
    const auto names = getFactoryCabinetNames (mProductType.load());

    // The reader may take over a new list while the chain looks: look at a copy.
    const auto slots = getVantaCabinetSlots();

    for (int i = 0; i < numVantaCabinetSlots && i < names.size(); ++i)
    {
        if (! isUsed (slots[(size_t) i]))
            return true;

        if (slots[(size_t) i].getName() == names[i])
            continue;

        for (int j = i + 1; j < numVantaCabinetSlots; ++j)
        {
            if (! isUsed (slots[(size_t) j]))
                return true;

            if (slots[(size_t) j].getName() == names[i])
            {
                setOperationState (1);
                getUsbWriteThread (false)->requestCabinetMove (j, i, 0);
                return false;
            }
        }

        // No later slot holds the name: a move would go nowhere.
        return true;
    }

    return true;
}

//==============================================================================
void MainTraitement::runUserCabinetStep()
{
    auto& chain = *mFactoryReset;
    mChainProgress = chain.userEraseBase;

    if (isVanta (mProductType.load()))
    {
        chain.userEraseQueue.clear();
        chain.userEraseTotal = 0;
        mCurrentUserBank = -1;

        for (int bank = 0; bank < numUserBanks; ++bank)
            for (int slot = 0; slot < numUserSlotsPerBank; ++slot)
            {
                const auto status = getUserImpulseSlot (bank, slot).bytes[0];

                // This test is wider than isUsed(): only 0 and 255 count as empty, so a status of
                // 200 is erased too.
                if (status != 0 && status != 255)
                    chain.userEraseQueue.emplace_back (bank, slot);
            }

        if (! chain.userEraseQueue.empty())
        {
            setOperationState (3);
            chain.userEraseTotal = (int) chain.userEraseQueue.size();
            // The queue is worked from the back, so the highest bank comes first. This bank number
            // marks where one bank ends and its closing messages are due.
            mCurrentUserBank = chain.userEraseQueue.back().first;
            sendNextUserErase();
            mChainStep = 1;
            return;
        }
    }

    chain.presetSpan = 0.99f;
    chain.presetBase = 0.0f;
    chain.setupValue = 0.99f;
    setOperationState (4);
    broadcastAction ("CheckPreset");
}

void MainTraitement::sendNextUserErase()
{
    auto& chain = *mFactoryReset;
    const auto [bank, slot] = chain.userEraseQueue.back();
    chain.userEraseQueue.pop_back();
    // Banks are counted from 0 here but sent from 1, since 0 stands for the unit's own cabinets in
    // the same request.
    getUsbWriteThread (false)->requestCabinetErase (slot, bank + 1);
}

//==============================================================================
void MainTraitement::runPresetStep (bool namesReceived)
{
    // Models 1 and 6 take no preset rewrite.
    if (! namesReceived || ! isVanta (mProductType.load()))
    {
        setOperationState (6);
        broadcastAction ("CheckSetup");
        return;
    }

    // A unit taken from the device menu, or whose own report named another model than its
    // serial did, would otherwise find the list of the model taken before (or none).
    if (mFactoryPresetsModel != mProductType.load())
        buildFactoryPresetList();

    // Step 1 sends the factory presets, step 3 erases the slots after them and step 4 waits for
    // the closing report. It must be set before checkPresetSlot(), which may call
    // chainOperationFinished() directly.
    mPresetCheckStep = 1;
    setOperationState (5);
    checkPresetSlot (0);
}

// Sends the first preset that parses, starting at the given slot, and returns to wait for the
// unit's report. That report leads through chainOperationFinished() back here with the next slot.
void MainTraitement::checkPresetSlot (int slot)
{
    setOperationState (5);

    // Presets that do not parse are skipped (and named at the end): nothing would close their slot.
    while (slot < vantaPresetSlots && slot < mFactoryPresets.size())
    {
        mCheckedPresetSlot = slot;
        const auto& preset = mFactoryPresets.getReference (slot);

        if (! parseFactoryPreset (preset.name, preset.text))
        {
            mFactoryReset->skipped.add (preset.name);
            ++slot;
            continue;
        }

        if (sendLoadedPresetToSlot (slot))
            return;

        // The unit took nothing: every later preset would wait for it as long, so the reset
        // stops here and says so.
        abandonFactoryReset();
        return;
    }

    // Nothing was sent for the last slots: the step goes on as the unit's report would move it.
    mCheckedPresetSlot = slot - 1;
    chainOperationFinished();
}

void MainTraitement::erasePresetSlot (int slot)
{
    setOperationState (5);
    mErasedPresetSlot = slot;
    getUsbWriteThread (false)->requestPresetErase (slot);
}

// Builds the list of setup stages for the model, then runs them. Nothing is sent while the list is
// built. A model without a case gets an empty list, and the reset finishes at once.
void MainTraitement::runSetupStep()
{
    mChainProgress = mFactoryReset->setupValue;
    auto stages = std::make_shared<std::vector<ChainStage>>();

    // Each group of values is given a moment to reach the unit before the next one; the
    // chain's timer waits that moment, not the message thread. The writer is looked up when
    // the group goes, since the link may have been replaced meanwhile.
    auto set = [this, stages] (std::initializer_list<std::pair<int, int>> values, int pauseAfterMs)
    {
        // The values are copied because an initializer_list does not keep its elements alive until
        // the stage runs.
        std::vector<std::pair<int, int>> list (values);
        stages->push_back ({ [this, list]
                             {
                                 if (auto* writer = getUsbWriteThread (false))
                                     for (const auto& [number, value] : list)
                                         writer->setParameter (number, value);
                             },
                             pauseAfterMs });
    };

    auto send = [this, stages] (uint8_t command, int pauseAfterMs)
    {
        stages->push_back ({ [this, command] { sendChainMessage ({ command, 0 }); }, pauseAfterMs });
    };

    auto model3 = [&]
    {
        set ({ { 36, 0 }, { 37, 1 }, { 35, 95 }, { 46, 1 }, { 47, 1 }, { 48, 16 }, { 45, 1 }, { 49, 3 } }, setupGroupPauseMs);
        set ({ { 38, 0 } }, setupSettlePauseMs);
    };

    switch (mProductType.load())
    {
        case 3:
            model3();
            break;
        case 4:
            set ({ { 36, 0 }, { 37, 1 }, { 35, 95 }, { 46, 1 }, { 47, 1 }, { 48, 16 }, { 41, 1 }, { 42, 3 }, { 43, 2 }, { 44, 7 } },
                 setupGroupPauseMs);
            set ({ { 38, 0 } }, setupSettlePauseMs);
            // Model 4 takes its own two groups first and then both groups of model 3, four stages
            // in all.
            model3();
            break;
        case 6:
            set ({ { 78, 1 }, { 79, 0 }, { 80, 3 }, { 81, 16 }, { 82, 1 }, { 83, 1 }, { 84, 100 }, { 85, 2 }, { 86, 0 },
                   { 87, 1 }, { 88, 1 }, { 89, 0 }, { 90, 0 }, { 91, 1 }, { 92, 0 } }, 0);
            send (101, setupSettlePauseMs);
            send (115, setupSettlePauseMs);
            break;
        default:
            break;
    }

    runChainStages (stages, 0);
}

// Runs one stage, waits out its pause and calls itself for the next; past the last stage the reset
// is finished. The continuation holds the shared list, so it lives as long as stages remain.
void MainTraitement::runChainStages (std::shared_ptr<std::vector<ChainStage>> stages, size_t index)
{
    // The reset may have been abandoned during the pause, and the remaining values must then not
    // be sent.
    if (mFactoryReset == nullptr || mChainRunning.load() == 0)
        return;

    if (index >= stages->size())
    {
        finishFactoryReset();
        return;
    }

    const auto& [action, pauseAfterMs] = (*stages)[index];
    action();

    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) pauseAfterMs;
    // With a pause of 0 the condition holds at once and the next stage runs inside this call. The
    // result is ignored, as the stages go on either way.
    waitForChain ([until] { return juce::Time::getMillisecondCounter() >= until; },
                  [this, stages, index] (bool) { runChainStages (stages, index + 1); });
}

void MainTraitement::finishFactoryReset()
{
    const auto skipped = mFactoryReset != nullptr ? mFactoryReset->skipped : juce::StringArray();
    setOperationState (8);
    startCabinetCheck (0);
    writeLogLine ("Factory reset finished");

    if (! skipped.isEmpty())
        getNotifier().showMessage ("Factory Reset", "The factory reset left out what could not be read or was refused: "
                                                    + skipped.joinIntoString (", ") + ".");
}

//==============================================================================
void MainTraitement::chainOperationFinished()
{
    auto& chain = *mFactoryReset;
    const int productType = mProductType.load();
    const int state = mOperationState.load();

    if (state == 1 && (isVanta (productType) || isKRFamily (productType)) && mChainStep != 0)
    {
        if (! chain.eraseQueue.empty())
        {
            // The queue no longer holds the erase that just ended: with 4 in all and 3 still
            // queued the fraction is 0.25.
            if (chain.eraseTotal != 0)
                chain.eraseFraction = (double) (chain.eraseTotal - (int) chain.eraseQueue.size()) / chain.eraseTotal;

            mChainProgress = chain.foreignEraseSpan * chain.eraseFraction;
            sendNextCabinetErase();
            return;
        }

        if (! chain.missing.empty() && productType != 1)
        {
            chain.eraseFraction = 1.0;
            mChainStep = 2;

            if (chain.sendTotal != 0)
                chain.sendFraction = (double) (chain.sendTotal - (int) chain.missing.size()) / chain.sendTotal;

            mChainProgress = chain.sendSpan * chain.sendFraction + chain.sendBase;

            // If none of the remaining cabinets can be read, nothing is on its way to the unit, so
            // the code falls through and closes the step.
            if (sendNextMissingFactoryCabinet())
                return;
        }

        // Once both queues are empty the work is closed in two messages: 14 now, then { 8, 0 } on
        // the next report. Step 4 then waits for "CommandFinFat", which chainFileStoreFinished()
        // handles.
        if (mChainStep == 1 || mChainStep == 2 || mChainStep == 5)
        {
            mChainStep = 3;
            sendChainMessage ({ 14 });
        }
        else if (mChainStep == 3)
        {
            mChainStep = 4;
            sendChainMessage ({ 8, 0 });
        }

        return;
    }

    if (state == 3 && mChainStep != 0)
    {
        // User impulses are closed bank by bank. With slots 0 and 5 of bank 1 and slot 2 of bank 0
        // queued, the order is: erase 5, erase 0, send 14, send { 8, 2 }, then erase slot 2 of
        // bank 0, send 14, send { 8, 1 }.
        if (! chain.userEraseQueue.empty() && chain.userEraseQueue.back().first == mCurrentUserBank)
        {
            if (chain.userEraseTotal != 0)
                mChainProgress = (chain.userEraseTotal - (int) chain.userEraseQueue.size()) * chain.userEraseSpan
                                     / chain.userEraseTotal + chain.userEraseBase;

            sendNextUserErase();
        }
        else if (mChainStep == 1)
        {
            mChainStep = 3;
            sendChainMessage ({ 14 });
        }
        else if (mChainStep == 3)
        {
            mChainStep = 4;
            sendChainMessage ({ 8, (uint8_t) (mCurrentUserBank + 1) });

            // Changed only after the message above has used the old bank; the next erases are
            // compared with the new one.
            if (! chain.userEraseQueue.empty())
                mCurrentUserBank = chain.userEraseQueue.back().first;
        }

        return;
    }

    if (state == 5 && isVanta (productType))
    {
        if (mPresetCheckStep == 1 || mPresetCheckStep == 3)
        {
            mChainProgress = (double) mCheckedPresetSlot / vantaPresetSlots * chain.presetSpan + chain.presetBase;
            const int next = mCheckedPresetSlot + 1;

            // With 100 factory presets, slots 0 to 99 are sent, then 14 goes out once and step 3
            // begins. Each report then erases one slot from 100 to 127, and at 128 a last 14 leads
            // to step 4.
            if (next < mFactoryPresets.size() && next < vantaPresetSlots && mPresetCheckStep == 1)
            {
                checkPresetSlot (next);
            }
            else if (next >= vantaPresetSlots)
            {
                mPresetCheckStep = 4;
                sendChainMessage ({ 14 });
            }
            else if (mPresetCheckStep == 1)
            {
                mPresetCheckStep = 3;
                sendChainMessage ({ 14 });
            }
            else
            {
                erasePresetSlot (next);
                mCheckedPresetSlot = next;
            }
        }
        else if (mPresetCheckStep == 4)
        {
            mPresetCheckStep = 0;
            sendChainMessage ({ 9 });
            setOperationState (6);
            broadcastAction ("CheckSetup");
        }
    }
}

// Goes on once the unit has stored its file table. For cabinets the order is checked again, so
// each move runs through the whole round of steps 5, 3 and 4 until nothing is left to move. For
// user impulses the next bank starts, or the presets when no bank is left.
void MainTraitement::chainFileStoreFinished()
{
    auto& chain = *mFactoryReset;
    const int state = mOperationState.load();

    if (state == 1 && mChainStep == 4)
    {
        const int productType = mProductType.load();
        const bool inOrder = productType == 6 || productType == 1 || (isVanta (productType) && checkFactoryOrder());

        if (! inOrder)
        {
            // checkFactoryOrder() has already requested the next move; its report finds step 5 and
            // starts the closing messages again.
            mChainStep = 5;
            return;
        }

        mChainStep = 0;
        setOperationState (2);
        broadcastAction ("EraseUserCabinets");
        return;
    }

    if (state == 3 && mChainStep == 4)
    {
        if (! chain.userEraseQueue.empty())
        {
            mChainStep = 1;
            sendNextUserErase();
            return;
        }

        mChainStep = 0;
        setOperationState (4);
        broadcastAction ("CheckPreset");
    }
}
