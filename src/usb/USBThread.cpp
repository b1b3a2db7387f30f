/*
 * Gathers what other threads want sent to the unit and sends it in passes. Callers leave requests
 * in mailboxes, where a newer one replaces an unsent older one of the same sort, then raise a
 * pending flag and wake the thread. A pass sends commands, parameters, preset and slot requests,
 * then runs a transfer step. A failed write or an unanswered opening marks the link down and asks
 * the controller to reconnect; requests are then refused until beginLink(). The functions at the
 * end own the current writer and the replaced ones.
 */
#include "usb/USBThread.h"

#include "device/AppState.h"
#include "device/Log.h"
#include "device/MainTraitement.h"
#include "device/ThreadStops.h"
#include "usb/LinkClock.h"
#include "usb/LinuxUSBThread.h"
#include "usb/MirrorAccess.h"
#include "usb/RetiredLinkThreads.h"
#include "usb/USBThreadR.h"

#include <algorithm>
#include <thread>
#include <memory>
#include <vector>

namespace
{
    constexpr int writerStopTimeoutMs = 1000;
    constexpr int pauseAfterParameterMs = 1;
    constexpr int pauseAfterFailedParameterMs = 5;
    // A unit answers the link opening at once; one still starting up may miss it.
    constexpr juce::int64 linkAnswerWaitMs = 1000;
    constexpr int linkOpenAsksAgain = 1;

    std::atomic<bool> manualPassMode { false };

    // Guards both the current writer and the retired list. It is not recursive, so no function
    // here may call another that takes it while holding it.
    std::mutex writerMutex;
    std::unique_ptr<USBThread> writerInstance;
    // Replaced writers, until their threads have ended (deleteEndedUsbLinkThreads).
    RetiredLinkThreads<USBThread> retiredWriters;

    void signalStop (USBThread& writer) { RetiredLinkThreads<USBThread>::signalStop (writer); }

    // Both ends of the range belong to it.
    bool isCommandParameter (int number)
    {
        return number >= ReportCodec::firstCommandParameter && number <= ReportCodec::lastCommandParameter;
    }
}

USBThread::USBThread() : juce::Thread ("USB Thread")
{
    resetRequests();
}

USBThread::~USBThread()
{
    stopThread (writerStopTimeoutMs);
}

void USBThread::setManualPassesForTests (bool manual) { manualPassMode = manual; }
bool USBThread::manualPasses() { return manualPassMode.load(); }

//==============================================================================
void USBThread::setParameter (int number, int value)
{
    if (linkDown || number < 0 || number >= numParameters)
        return;

    // An edit that matches the mirror sends nothing.
    if (MirrorAccess::value (number) == value)
        return;

    // What goes out is what the mirror keeps, so the two never disagree.
    const int stored = MirrorAccess::storeFromDevice (number, value);
    // The value is stored before the flag is raised, and the pass lowers the flag before it reads
    // the values. A value that comes in mid-pass is therefore either taken at once or leaves the
    // flag up for the next pass.
    parameterMailbox[(size_t) number].store (stored, std::memory_order_release);
    parametersPending.store (true, std::memory_order_release);
    notify();
}

void USBThread::requestAcknowledgement()
{
    if (linkDown)
        return;

    // Skips the comparison with the mirror, so a repeated acknowledgement is sent again.
    parameterMailbox[ReportCodec::acknowledgementParameter].store (ReportCodec::acknowledgementValue, std::memory_order_release);
    parametersPending.store (true, std::memory_order_release);
    notify();
}

// Queues a message in the slot of its first byte and returns that code, or -1 when it is refused.
// Two messages with the same code before a pass leave only the second: presetErase for slot 3 and
// then slot 4 sends just slot 4.
int USBThread::sendMessage (int length, const uint8_t* bytes)
{
    if (bytes == nullptr || length <= 0)
        return -1;

    const int code = bytes[0];

    // Cleared before the message is queued, so the answer cannot come first and have its mark
    // wiped. This happens even if the message is then refused below.
    if (code == ReportCodec::Command::requestNames)
        if (auto* reader = findUsbReadThread())
            reader->namesComplete = false;

    if (linkDown || length > ReportCodec::payloadSize)
        return -1;

    {
        const std::lock_guard<std::mutex> lock (mailboxLock);
        auto& slot = commandSlots[(size_t) code];
        std::copy (bytes, bytes + length, slot.bytes.begin());
        slot.length = length;
    }

    commandsPending.store (true, std::memory_order_release);
    notify();
    return code;
}

// Reads vantaBlockLength values from the caller and drops any unsent block, including the second
// of a pair.
void USBThread::queuePresetBlock (int slot, const int* values)
{
    if (linkDown)
        return;

    const std::lock_guard<std::mutex> lock (mailboxLock);
    block.slot = slot;
    block.finalFlag = 0;
    std::copy (values, values + ReportCodec::vantaBlockLength, block.values.begin());
    blockPending = true;
    secondBlockPending = false;
    multiBytePending = true;
    notify();
}

// Both blocks are stored under one lock, so a pass cannot see the first without the second. Each
// array must hold krBlockLength values. They go out on two passes (sendPresetBlock).
void USBThread::queuePresetBlocks (int slot, const int* valuesA, const int* valuesB)
{
    if (linkDown)
        return;

    const std::lock_guard<std::mutex> lock (mailboxLock);
    block.slot = slot;
    secondBlock.slot = slot;
    std::copy (valuesA, valuesA + ReportCodec::krBlockLength, block.values.begin());
    std::copy (valuesB, valuesB + ReportCodec::krBlockLength, secondBlock.values.begin());
    blockPending = true;
    secondBlockPending = true;
    multiBytePending = true;
    notify();
}

void USBThread::queuePresetName (int slot, const juce::String& name, int count)
{
    if (linkDown)
        return;

    const auto upper = name.toUpperCase();
    count = juce::jlimit (0, maxNameChars, count);

    const std::lock_guard<std::mutex> lock (mailboxLock);
    nameSlot = slot;
    nameCount = count;

    // Positions beyond count or beyond the text become 0, so a name shorter than count is sent
    // with zeros that still count as characters.
    for (int i = 0; i < maxNameChars; ++i)
        nameChars[(size_t) i] = (i < count && i < upper.length()) ? (uint8_t) upper[i] : 0;

    namePending = true;
    multiBytePending = true;
    notify();
}

// Copy, move and cabinet move share one request: whichever is asked last before a pass is the one
// sent.
void USBThread::requestPresetCopy (int a, int b)
{
    if (linkDown)
        return;

    const std::lock_guard<std::mutex> lock (mailboxLock);
    slotCode = ReportCodec::Command::presetCopy;
    slotA = a; slotB = b; slotC = 0;
    slotPending = true;
    multiBytePending = true;
    notify();
}

void USBThread::requestPresetMove (int a, int b)
{
    if (linkDown)
        return;

    const std::lock_guard<std::mutex> lock (mailboxLock);
    slotCode = ReportCodec::Command::presetMove;
    slotA = a; slotB = b; slotC = 0;
    slotPending = true;
    multiBytePending = true;
    notify();
}

void USBThread::requestCabinetMove (int a, int b, int c)
{
    if (linkDown)
        return;

    const std::lock_guard<std::mutex> lock (mailboxLock);
    slotCode = ReportCodec::Command::cabinetMove;
    slotA = a; slotB = b; slotC = c;
    slotPending = true;
    multiBytePending = true;
    notify();
}

void USBThread::requestPresetErase (int slot)
{
    const uint8_t message[] = { ReportCodec::Command::presetErase, (uint8_t) slot };
    sendMessage (2, message);
}

void USBThread::requestCabinetErase (int slot, int value)
{
    const uint8_t message[] = { ReportCodec::Command::cabinetErase, (uint8_t) slot, (uint8_t) value };
    sendMessage (3, message);
}

bool USBThread::hasPendingRequests() const
{
    return commandsPending.load() || parametersPending.load() || multiBytePending.load()
        || transferStart.load() || transferSendNext.load();
}

// A command stops being pending when a pass collects it, which is before it is written to the
// unit.
bool USBThread::isCommandPending (int code)
{
    if (code < 0 || code >= numCommandSlots)
        return false;

    const std::lock_guard<std::mutex> lock (mailboxLock);
    return commandSlots[(size_t) code].length != 0;
}

bool USBThread::isPresetNamePending()
{
    const std::lock_guard<std::mutex> lock (mailboxLock);
    return namePending;
}

bool USBThread::isPresetBlockPending()
{
    const std::lock_guard<std::mutex> lock (mailboxLock);
    return blockPending || secondBlockPending;
}

// Progress only grows, except that 0 starts it again: after 0.5, a ratio of 0.4 changes nothing.
void USBThread::setProgress (float ratio)
{
    if (ratio == 0.0f || ratio > progress.load())
        progress = ratio;
}

// Drops whatever is queued without sending it. The slots need the lock; the parameter entries and
// the flags are atomic.
void USBThread::resetRequests()
{
    {
        const std::lock_guard<std::mutex> lock (mailboxLock);

        for (auto& slot : commandSlots)
            slot.length = 0;

        blockPending = secondBlockPending = namePending = slotPending = false;
    }

    for (auto& entry : parameterMailbox)
        entry.store (noValue);

    commandsPending = false;
    parametersPending = false;
    multiBytePending = false;
    blockLength = ReportCodec::vantaBlockLength;
    clearTransferState();
    progress = 0.0f;
}

void USBThread::clearTransferState()
{
    interruptTransfer();
    transferWaiting = false;
    transferSendNext = false;
    transferStart = false;
    transferBusy = false;
}

void USBThread::beginLink (int productType)
{
    transferWaiting = false;
    transferSendNext = false;
    // Must come before the openings below, since sendMessage() refuses everything while the link
    // is down.
    linkDown = false;
    linkAnswered = false;
    linkOpenSentAt = 0;
    linkOpenAsks = 0;
    // Requests left from the previous link are dropped here. Done after the openings were queued,
    // it would wipe them too.
    resetRequests();

    if (auto* controller = MainTraitement::getInstance())
        controller->mPresetNamesReceived = 0;

    MirrorAccess::linkOpenFill();

    switch (ReportCodec::familyOf (productType))
    {
        case ReportCodec::Family::vanta:
        {
            // The block length also tells sendPresetBlock() which of its two forms to use.
            blockLength = ReportCodec::vantaBlockLength;
            const uint8_t open[] = { ReportCodec::Command::linkOpen };
            sendMessage (1, open);
            break;
        }
        case ReportCodec::Family::kr404:
        {
            blockLength = ReportCodec::krBlockLength;
            const uint8_t krOpen[] = { ReportCodec::Command::krLinkOpen, ReportCodec::Command::krLinkOpen };
            const uint8_t open[] = { ReportCodec::Command::linkOpen };
            // The two openings have different codes and so separate slots. Commands are sent in
            // order of code, so the order of these two calls does not decide which goes first.
            sendMessage (2, krOpen);
            sendMessage (1, open);
            break;
        }
        case ReportCodec::Family::none:
            break;
    }

    setConnected (true);
}

//==============================================================================
bool USBThread::send (const ReportCodec::Report& report)
{
    // A stopped writer sends nothing more: a write stuck past the stop wait may return
    // after the program has let the unit go (or quit), with more of the pass to send.
    if (stopFlag.load() || threadShouldExit() || isQuitting())
        return false;

    if (writeReport (report))
        return true;

    // A failed write ends the link; the watchdog rebuilds it.
    if (auto* controller = MainTraitement::getInstance())
        controller->mReconnectRequested = 1;

    // From here on the setters refuse new requests, until beginLink() clears the flag.
    linkDown = true;
    enabled = false;
    return false;
}

// The lock lets one pass run at a time, which also protects pendingCommands, filled and read
// without mailboxLock.
void USBThread::runPass()
{
    const std::lock_guard<std::mutex> pass (passLock);

    // Read once: the pass may block in a write, and the controller is not used after that.
    auto* controller = MainTraitement::getInstance();
    const int productType = controller != nullptr ? controller->mProductType.load() : 0;
    const auto family = ReportCodec::familyOf (productType);

    // Leaves before any flag is lowered, so queued requests stay for a later pass.
    if (family == ReportCodec::Family::none)
        return;

    sendCommands();
    sendParameters();

    // Lowered before the senders run, because sendPresetBlock() may raise it again for a second
    // block. Lowering it afterwards would lose that block.
    if (multiBytePending.exchange (false, std::memory_order_acq_rel))
    {
        if (family == ReportCodec::Family::vanta)
        {
            sendPresetName();
            sendPresetBlock();
        }
        else
        {
            // With a pair of blocks, a name and a slot request all queued, the order sent is first
            // block, name, slot request, and then the second block on the next pass.
            sendPresetBlock();
            sendPresetName();
        }

        sendSlotRequest();
    }

    // Comes last, so queued requests go out ahead of each transfer step.
    runTransferStep (productType);
}

// Collects the filled slots in order of code under the lock, then sends them without it. A write
// that blocks thus does not hold up the threads that queue requests.
void USBThread::sendCommands()
{
    if (! commandsPending.exchange (false, std::memory_order_acq_rel))
        return;

    int count = 0;

    {
        const std::lock_guard<std::mutex> lock (mailboxLock);

        for (auto& slot : commandSlots)
        {
            if (slot.length == 0)
                continue;

            pendingCommands[(size_t) count++] = slot;
            slot.length = 0;
        }
    }

    for (int i = 0; i < count; ++i)
    {
        ReportCodec::Report report {};
        const auto& message = pendingCommands[(size_t) i];

        // The wait starts only once the opening has really been written, and not at all if the
        // answer is already in when send() returns.
        if (ReportCodec::encodeCommand (report, message.bytes.data(), message.length) && send (report)
            && message.bytes[0] == ReportCodec::Command::linkOpen && ! linkAnswered.load())
            linkOpenSentAt = LinkClock::nowMs(); // the answer is awaited from now (followLinkOpening)
    }
}

// Gives the unit 1000 ms to answer, asks once more, then gives the link up. An opening sent at
// 5000 is repeated at 6000; if the repeat goes out at 6010, the link is marked down at 7010. A
// sent time of 0 means that no answer is awaited.
void USBThread::followLinkOpening()
{
    const auto sentAt = linkOpenSentAt.load();

    if (linkAnswered.load() || sentAt == 0 || LinkClock::nowMs() - sentAt < linkAnswerWaitMs)
        return;

    // Cleared until the repeat is written. Otherwise the next call would see the old time as
    // expired and use up the last try at once.
    linkOpenSentAt = 0;

    // The count before adding is compared: 0 allows the repeat, and 1 falls through to the
    // reconnection.
    if (linkOpenAsks.fetch_add (1) < linkOpenAsksAgain)
    {
        const uint8_t open[] = { ReportCodec::Command::linkOpen };
        sendMessage (1, open);
        return;
    }

    debugLog ("The unit did not answer the link opening: the link is opened afresh");

    if (auto* controller = MainTraitement::getInstance())
        controller->mReconnectRequested = 1;

    linkDown = true;
    enabled = false;
}

void USBThread::sendParameters()
{
    if (! parametersPending.exchange (false, std::memory_order_acq_rel))
        return;

    for (int number = 0; number < numParameters; ++number)
    {
        // Takes the value and empties the entry in one step, so a value stored just afterwards is
        // not erased. Several edits of one parameter between passes send only the last.
        const int value = parameterMailbox[(size_t) number].exchange (noValue, std::memory_order_acq_rel);

        if (value == noValue)
            continue;

        ReportCodec::Report report {};
        ReportCodec::encodeParameter (report, number, value);

        // Parameter reports keep their spacing; a lone edit on an idle link goes at once.
        std::this_thread::sleep_until (nextParameterSend);
        const bool sent = send (report);
        // The pause is counted from the end of the write, so a slow write does not shorten the gap
        // that follows it.
        nextParameterSend = std::chrono::steady_clock::now()
                          + std::chrono::milliseconds (sent ? pauseAfterParameterMs : pauseAfterFailedParameterMs);

        // The mirror gets the low byte of what was sent: 300 would be kept as 44. Command
        // parameters are left out of it.
        if (sent && ! isCommandParameter (number))
            MirrorAccess::storeFromDevice (number, value & 0xff);
    }
}

void USBThread::sendPresetName()
{
    int slot = 0, count = 0;
    std::array<uint8_t, maxNameChars> characters {};

    {
        const std::lock_guard<std::mutex> lock (mailboxLock);

        if (! namePending)
            return;

        // Lowered in the same locked step as the copy, so a name queued during the write below
        // counts as a new request.
        namePending = false;
        slot = nameSlot;
        count = nameCount;
        characters = nameChars;
    }

    ReportCodec::Report report {};
    ReportCodec::encodePresetName (report, slot, characters.data(), count);
    send (report);
}

// Sends one block per pass. For a pair, the first pass sends block A with final flag 0 and moves B
// into its place, leaving blockPending set; the second pass sends B with flag 1. A lone block in
// the kr form has flag 1, and in the vanta form 0.
void USBThread::sendPresetBlock()
{
    BlockRequest toSend;

    {
        const std::lock_guard<std::mutex> lock (mailboxLock);

        if (! blockPending)
            return;

        toSend = block;

        if (blockLength.load() == ReportCodec::krBlockLength)
        {
            toSend.finalFlag = secondBlockPending ? 0 : 1;

            // Instance B goes on the next pass.
            if (secondBlockPending)
            {
                block = secondBlock;
                secondBlockPending = false;
                // runPass() has already lowered this flag, so without raising it here the second
                // block would wait for some other request.
                multiBytePending = true;
            }
            else
            {
                blockPending = false;
            }
        }
        else
        {
            toSend.finalFlag = 0;
            blockPending = false;
        }
    }

    ReportCodec::Report report {};
    ReportCodec::encodePresetBlock (report, toSend.slot, toSend.finalFlag, toSend.values.data(), blockLength.load());
    send (report);
}

void USBThread::sendSlotRequest()
{
    int code = 0, a = 0, b = 0, c = 0;

    {
        const std::lock_guard<std::mutex> lock (mailboxLock);

        if (! slotPending)
            return;

        // The fields are copied out before the write, so a request made meanwhile cannot mix with
        // this one.
        slotPending = false;
        code = slotCode; a = slotA; b = slotB; c = slotC;
    }

    ReportCodec::Report report {};
    ReportCodec::encodeSlotRequest (report, code, a, b, c);
    send (report);
}

//==============================================================================
USBThread* getUsbWriteThread (bool restart)
{
    // Has to come before the lock below, since retiring takes the same mutex.
    if (restart)
        retireUsbWriteThread();

    const std::lock_guard<std::mutex> lock (writerMutex);

    if (writerInstance == nullptr)
        writerInstance = std::make_unique<LinuxUSBThread>();

    // A writer whose thread has ended is started again. While the program quits, the one returned
    // may not be running.
    if (! writerInstance->isThreadRunning() && ! isQuitting())
        writerInstance->startThread();

    return writerInstance.get();
}

// The lock covers only the look-up. The caller does not own the writer, which may be retired and
// later deleted once its thread has ended.
USBThread* findUsbWriteThread()
{
    const std::lock_guard<std::mutex> lock (writerMutex);
    return writerInstance.get();
}

// Returns without waiting for the thread. The next getUsbWriteThread() then makes a new writer,
// while the old one ends by itself in the retired list.
void retireUsbWriteThread()
{
    const std::lock_guard<std::mutex> lock (writerMutex);

    if (writerInstance == nullptr)
        return;

    retiredWriters.retire (std::move (writerInstance));
}

bool retiredUsbWriteThreadsRunning()
{
    const std::lock_guard<std::mutex> lock (writerMutex);
    return retiredWriters.anyRunning();
}

void deleteEndedUsbWriteThreads (bool releaseRunning)
{
    const std::lock_guard<std::mutex> lock (writerMutex);
    retiredWriters.deleteEnded (releaseRunning);
}

bool usbLinkConnected()
{
    auto* reader = findUsbReadThread();
    auto* writer = findUsbWriteThread();
    return reader != nullptr && writer != nullptr && reader->connected && writer->connected;
}

int countRetiredUsbWriteThreads()
{
    const std::lock_guard<std::mutex> lock (writerMutex);
    return retiredWriters.size();
}

void deleteEndedUsbLinkThreads()
{
    // Each thread looks at the other's current object while it runs: a retired one is
    // deleted only once no retired thread of the other kind still runs.
    const bool readersRunning = retiredUsbReadThreadsRunning();
    const bool writersRunning = retiredUsbWriteThreadsRunning();

    // If a retired writer still runs and no retired reader does, ended writers are deleted now and
    // retired readers wait for a later call.
    if (! readersRunning)
        deleteEndedUsbWriteThreads (false);

    if (! writersRunning)
        deleteEndedUsbReadThreads (false);
}

// The current writer joins the retired ones so that one call stops them all. Each may take up to
// 1000 ms, and the lock is held meanwhile, so other calls that look for the writer wait too.
void stopUsbWriteThread()
{
    const std::lock_guard<std::mutex> lock (writerMutex);

    if (writerInstance != nullptr)
        retiredWriters.add (std::move (writerInstance));

    retiredWriters.stopAll (writerStopTimeoutMs);
}

void stopUsbLinkThreads()
{
    constexpr int readerStopTimeoutMs = 5000;
    auto* writer = findUsbWriteThread();
    auto* reader = findUsbReadThread();

    // Both threads are told to stop before either is waited for, so they wind down side by side
    // and the waits overlap.
    if (writer != nullptr)
        signalStop (*writer);

    if (reader != nullptr)
        RetiredLinkThreads<USBThreadR>::signalStop (*reader);

    // Only waits. A thread that is still running is dealt with below, so the result is not needed
    // here.
    if (writer != nullptr)
        ThreadStops::stopWithin (*writer, writerStopTimeoutMs);

    if (reader != nullptr)
        ThreadStops::stopWithin (*reader, readerStopTimeoutMs);

    // Deleting comes after both waits, because each thread may look at the other's object while it
    // runs.
    stopUsbWriteThread();
    stopUsbReadThread();
}
