#include "usb/USBThread.h"

#include "device/MainTraitement.h"
#include "usb/LinkClock.h"
#include "usb/TransferEvents.h"

#include <thread>

namespace
{
    constexpr int pauseBeforeFirmwareEndMs = 5;

    juce::int64 nowMs() { return LinkClock::nowMs(); }

    std::atomic<int> transferIds { 0 };
}

//==============================================================================
bool USBThread::startTransfer (int kind, const void* data, int size, int destinationA, int destinationB, const juce::String& name)
{
    return storeTransfer (kind, static_cast<const uint8_t*> (data), size, destinationA, destinationB, name);
}

bool USBThread::startBlockTransfer (int kind, const juce::MemoryBlock& block, int size, int destinationA, int destinationB, const juce::String& name)
{
    if (size < 0 || (size_t) size > block.getSize())
        return false;

    return storeTransfer (kind, static_cast<const uint8_t*> (block.getData()), size, destinationA, destinationB, name);
}

bool USBThread::storeTransfer (int kind, const uint8_t* data, int size, int destinationA, int destinationB, const juce::String& name)
{
    if (linkDown || ReportCodec::Transfer::headerLength (kind) < 0 || size <= 0 || data == nullptr)
        return false;

    // Copied before the lock: a megabyte image must not hold up the pass.
    TransferImage image;
    image.bytes = std::make_shared<const std::vector<uint8_t>> (data, data + size);
    image.record.kind = kind;
    image.record.size = size;
    image.record.destinationA = destinationA;
    image.record.destinationB = destinationB == -1 ? 0 : destinationB;
    image.record.name = name;

    {
        const std::lock_guard<std::mutex> lock (transferLock);

        // A step under way keeps its transfer; a request after its end report waits for the close.
        if (transferStepSent.load())
            return false;

        image.record.id = ++transferIds;
        lastTransferId = image.record.id;
        storedTransfer = std::move (image);
        transferBusy = true;
        transferStart = true;
    }

    notify();
    return true;
}

int USBThread::getLastTransferId() const
{
    const std::lock_guard<std::mutex> lock (transferLock);
    return lastTransferId;
}

std::optional<USBThread::TransferRecord> USBThread::getRunningTransfer() const
{
    const std::lock_guard<std::mutex> lock (transferLock);
    return runningRecord;
}

void USBThread::setTransferTimingForTests (int silenceMs, int closeWaitMs)
{
    transferSilenceMs = silenceMs;
    transferCloseWaitMs = closeWaitMs;
}

void USBThread::endTransfer (TransferEnd end)
{

    const int id = runningTransferId.load();

    if (id != 0)
        finishTransfer (id, end);
}

void USBThread::interruptTransfer()
{
    {
        const std::lock_guard<std::mutex> lock (transferLock);
        storedTransfer.reset();
        transferStart = false;
    }

    const int id = runningTransferId.load();

    if (id != 0)
        finishTransfer (id, TransferEnd::interrupted);

    transferBusy = false;
}

void USBThread::finishTransfer (int id, TransferEnd end)
{

    std::optional<TransferRecord> ended;

    {
        const std::lock_guard<std::mutex> lock (transferLock);

        // Only the transfer this end belongs to; a later request stays.
        if (runningTransferId.load() != id || ! runningRecord.has_value())
            return;

        ended = runningRecord;
        ended->end = end;
        runningRecord.reset();
        runningTransferId = 0;
        transferStepSent = false;
        transferWaiting = false;
        transferSendNext = false;
        transferBusy = storedTransfer.has_value();
    }

    TransferEvents::post (*ended);
}

ReportCodec::TransferRequest USBThread::requestOf (const TransferRecord& record) const
{
    ReportCodec::TransferRequest request;
    request.kind = record.kind;
    request.size = record.size;
    request.destinationA = record.destinationA;
    request.destinationB = record.destinationB;
    request.name = record.name.toStdString();
    return request;
}

//==============================================================================
void USBThread::runTransferStep (int productType)
{
    const auto now = nowMs();

    // Ended by the unit (13 or 113) or by a lost link since the last pass.
    if (running.image.record.id != 0 && runningTransferId.load() != running.image.record.id)
        running = {};

    if (transferStart.load() && startPendingTransfer (productType, now))
        return;

    const int id = running.image.record.id;

    if (id == 0)
        return;

    if (running.phase == TransferPhase::done)
    {
        // No close from the unit: the end report heard nothing.
        if (now - running.endSentAt >= transferSilenceMs.load())
            finishTransfer (id, TransferEnd::interrupted);

        return;
    }

    if (transferSendNext.exchange (false))
    {
        if (running.phase == TransferPhase::header)
            running.phase = TransferPhase::data;

        sendTransferData (productType);
        return;
    }

    // A step that hears nothing ends the transfer, and the link is rebuilt.
    if (transferWaiting.load() && now - running.stepSentAt >= transferSilenceMs.load())
    {
        finishTransfer (id, TransferEnd::interrupted);

        if (auto* controller = MainTraitement::getInstance())
            controller->mReconnectRequested = 1;
    }
}

bool USBThread::sendNextStepNow()
{
    // Tests drive the passes themselves; a request waiting for a pass keeps the pass's order.
    if (manualPasses() || hasPendingRequests() || linkDown.load() || ! connected.load())
        return false;

    std::unique_lock<std::mutex> pass (passLock, std::try_to_lock);

    if (! pass.owns_lock() || hasPendingRequests())
        return false;

    auto* controller = MainTraitement::getInstance();
    const int productType = controller != nullptr ? controller->mProductType.load() : 0;
    const int id = running.image.record.id;

    // One report per acknowledgement: the Vanta family's cabinets, impulses and packages. The
    // KR-404 family's steps stream, and its firmware images pause; those stay with the pass.
    if (ReportCodec::familyOf (productType) != ReportCodec::Family::vanta || id == 0 || runningTransferId.load() != id
        || running.phase == TransferPhase::done || ReportCodec::Transfer::isFirmwareImage (running.image.record.kind))
        return false;

    if (running.phase == TransferPhase::header)
        running.phase = TransferPhase::data;

    sendTransferData (productType);
    return true;
}

bool USBThread::startPendingTransfer (int productType, juce::int64 now)
{
    if (running.image.record.id != 0)
    {
        // The previous transfer's end report went; its close is waited for, up to a bound.
        if (running.phase != TransferPhase::done || now - running.endSentAt < transferCloseWaitMs.load())
            return false;

        finishTransfer (running.image.record.id, TransferEnd::closed);
        running = {};
    }

    {
        const std::lock_guard<std::mutex> lock (transferLock);

        if (! storedTransfer.has_value())
        {
            transferStart = false;
            return false;
        }

        running = {};
        running.image = std::move (*storedTransfer);
        storedTransfer.reset();
        transferStart = false;
        runningRecord = running.image.record;
        runningTransferId = running.image.record.id;
        transferStepSent = true;
        transferWaiting = false;
        transferSendNext = false;
        transferKind = running.image.record.kind;
    }

    progress = 0.0f;
    running.count = ReportCodec::Transfer::pieceCount (running.image.record.kind, running.image.record.size);
    sendTransferHeader (productType);
    return true;
}

void USBThread::sendTransferHeader (int productType)
{
    const auto request = requestOf (running.image.record);
    const auto* image = running.image.bytes->data();
    const int reports = ReportCodec::Transfer::headerReportCount (request.kind);
    running.phase = TransferPhase::header;
    running.next = 0;

    for (int piece = 0; piece < reports; ++piece)
    {
        ReportCodec::Report report {};
        ReportCodec::encodeTransferHeader (report, request, image, piece, productType);

        // Waiting before the last write: a quick unit's acknowledgement must find it set.
        if (piece == reports - 1)
            transferWaiting = true;

        if (! send (report))
            return;
    }

    running.stepSentAt = nowMs();
}

bool USBThread::sendTransferPiece()
{
    ReportCodec::Report report {};
    ReportCodec::encodeTransferData (report, requestOf (running.image.record), running.image.bytes->data(), running.next);

    if (! send (report))
        return false;

    ++running.next;
    return true;
}

void USBThread::sendTransferData (int productType)
{
    const int kind = running.image.record.kind;
    const bool firmware = ReportCodec::Transfer::isFirmwareImage (kind);
    const int count = running.count;

    if (running.next >= count)
    {
        if (firmware)
        {
            progress = 1.0f;
            std::this_thread::sleep_for (std::chrono::milliseconds (pauseBeforeFirmwareEndMs));
        }

        sendTransferEnd();
        return;
    }

    auto* controller = MainTraitement::getInstance();
    const bool burst = ! firmware && kind != ReportCodec::Transfer::firmwarePackage
                    && ReportCodec::familyOf (productType) == ReportCodec::Family::kr404;

    // Firmware images count acknowledged pieces (1.0 at the last); the others the pieces sent.
    setProgress ((float) running.next / (float) count);

    transferWaiting = true;

    if (! sendTransferPiece())
        return;

    if (burst && controller != nullptr)
    {
        controller->mUnitBusy = 0;

        // The rest streams until the unit says it is busy; its next acknowledgement resumes.
        while (running.next < count && runningTransferId.load() == running.image.record.id && ! linkDown)
        {
            if (controller->mUnitBusy.exchange (0) != 0)
                break;

            controller->mLastMessageTime = nowMs();
            setProgress ((float) running.next / (float) count);

            if (! sendTransferPiece())
                return; // the first failed write ends the stream
        }

        if (running.next >= count && runningTransferId.load() == running.image.record.id)
        {
            sendTransferEnd();
            return;
        }
    }

    running.stepSentAt = nowMs();
}

void USBThread::sendTransferEnd()
{
    ReportCodec::Report report {};
    ReportCodec::encodeTransferEnd (report);
    transferWaiting = false;
    transferSendNext = false;

    if (! send (report))
        return;

    running.phase = TransferPhase::done;
    running.endSentAt = nowMs();
    progress = 1.0f;

    const std::lock_guard<std::mutex> lock (transferLock);

    // Requests may be stored again; one that comes now starts once the unit closes this one.
    if (runningTransferId.load() == running.image.record.id)
        transferStepSent = false;
}
