#pragma once

#include "usb/ReportCodec.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

/** The host-to-unit half of the link. Other threads leave requests in its
    mailboxes (the newest request of a kind wins); the thread opens the unit and
    sends whatever is pending, one pass every millisecond, in a fixed order. */
class USBThread : public juce::Thread
{
public:
    static constexpr int numCommandSlots = 256;
    static constexpr int maxCommandBytes = 67;
    static constexpr int numParameters = 256;
    static constexpr int maxNameChars = 32;
    static constexpr int noValue = -1;

    USBThread();
    ~USBThread() override;

    /** A new writer over the HID layer, not started; the caller owns it. */
    static USBThread* create();

    //==============================================================================
    // Requests: each returns at once and is dropped while the link is down.

    /** Sends a parameter unless the mirror already holds the value; the mirror
        stores the clamped value at once, and that value is what goes out. */
    void setParameter (int number, int value);

    /** Queues a command message (code first). Returns the slot used, or -1 when
        dropped (link down, or longer than a report can carry). */
    int sendMessage (int length, const uint8_t* bytes);

    /** Vanta family: one block of 35 values. */
    void queuePresetBlock (int slot, const int* values);
    /** KR-404 family: instance A, then instance B on the next pass. */
    void queuePresetBlocks (int slot, const int* valuesA, const int* valuesB);
    void queuePresetName (int slot, const juce::String& name, int count);
    void requestPresetCopy (int a, int b);
    void requestPresetMove (int a, int b);
    void requestCabinetMove (int a, int b, int c);
    void requestPresetErase (int slot);
    void requestCabinetErase (int slot, int value);

    /** The reader's acknowledgement request: several before a pass give one report. */
    void requestAcknowledgement();

    /** The reader has the unit's answer to the link opening (its device information). */
    void noteLinkAnswered() { linkAnswered = true; }

    void setConnected (bool isConnected) { connected.store (isConnected, std::memory_order_release); }
    void setProgress (float ratio);
    float getProgress() const { return progress.load(); }

    /** Empties every mailbox. */
    void resetRequests();

    /** Clears the transfer state (the unit ended or aborted an operation). */
    void clearTransferState();

    /** One pass: sends what is pending. The thread calls it every millisecond;
        tests that drive passes themselves call it directly. */
    void runPass();

    /** True while a request waits for a pass. */
    bool hasPendingRequests() const;

    /** True while a command of that code, the preset name or a preset block waits
        for a pass: a sender that must not have its request replaced waits on these. */
    bool isCommandPending (int code);
    bool isPresetNamePending();
    bool isPresetBlockPending();

    //=======================================================================
    /** How a transfer ended. */
    enum class TransferEnd { none, closed, refused, interrupted };

    /** A transfer as the writer ran it, and its end. */
    struct TransferRecord
    {
        int id = 0;
        int kind = 0;
        int size = 0;
        int destinationA = 0;
        int destinationB = 0;
        juce::String name;
        TransferEnd end = TransferEnd::none;
    };

    /** Transfers size bytes of the image. The writer keeps its own copy, so the
        caller's buffer may go at once. False when not taken: the link is down, a
        step waits for the unit, or the kind or size is not a transfer's. */
    bool startTransfer (int kind, const void* data, int size, int destinationA, int destinationB, const juce::String& name);
    /** As startTransfer, from the first size bytes of the block. */
    bool startBlockTransfer (int kind, const juce::MemoryBlock& block, int size, int destinationA, int destinationB, const juce::String& name);

    /** The unit closed (event 13) or refused (event 113) the running transfer. A request
        stored after its end report is kept. */
    void endTransfer (TransferEnd end);

    /** The unit acknowledged the Vanta-family step under way: its next step (one report) goes
        from the calling thread at once when no pass runs and nothing else waits for one. False
        when the writer's pass must send it. */
    bool sendNextStepNow();

    /** The identity of the last request taken; the ended transfers carry it (TransferEvents). */
    int getLastTransferId() const;

    /** True from a request until its transfer has ended. */
    bool isTransferBusy() const { return transferBusy.load(); }

    /** The running transfer, if any. */
    std::optional<TransferRecord> getRunningTransfer() const;

    /** Tests: how long a step may hear nothing before the transfer ends as interrupted,
        and how long a request waits for the unit to close the transfer before it. */
    void setTransferTimingForTests (int silenceMs, int closeWaitMs);

    /** Block length of the family in use: 35 Vanta, 39 KR-404. */
    int getBlockLength() const { return blockLength.load(); }

    /** Tests: the thread opens the link but leaves the passes to the test. */
    static void setManualPassesForTests (bool manual);
    static bool manualPasses();

    //==============================================================================
    std::atomic<bool> stopFlag { false };
    std::atomic<bool> linkDown { false };
    std::atomic<bool> enabled { false };
    std::atomic<bool> connected { false };

    // Transfer state that the reader's events touch
    std::atomic<bool> transferWaiting { false };
    std::atomic<bool> transferSendNext { false };
    std::atomic<bool> transferStart { false };
    std::atomic<bool> transferBusy { false };
    std::atomic<int> transferKind { 0 };

protected:
    /** Writes one report to the unit; false when the write failed. */
    virtual bool writeReport (const ReportCodec::Report& report) = 0;

    /** The link is gone: the running transfer ends as interrupted, a stored one is dropped. */
    void interruptTransfer();

    /** Fills the mirror and queues the handshake of the family once the unit is open. */
    void beginLink (int productType);

    /** Between passes: a link opening the unit leaves unanswered is asked again once, then the
        link is given up, as after a failed write, for the watchdog to open afresh. */
    void followLinkOpening();

    std::atomic<int> blockLength { ReportCodec::vantaBlockLength };

private:
    bool send (const ReportCodec::Report& report);
    void sendCommands();
    void sendParameters();
    void sendPresetName();
    void sendPresetBlock();
    void sendSlotRequest();

    // Transfers (the pass's last step)
    struct TransferImage
    {
        TransferRecord record;
        std::shared_ptr<const std::vector<uint8_t>> bytes;
    };

    enum class TransferPhase { header, data, done };

    struct RunningTransfer
    {
        TransferImage image;
        TransferPhase phase = TransferPhase::header;
        int next = 0;
        int count = 0;
        juce::int64 stepSentAt = 0;
        juce::int64 endSentAt = 0;
    };

    bool storeTransfer (int kind, const uint8_t* data, int size, int destinationA, int destinationB, const juce::String& name);
    void runTransferStep (int productType);
    bool startPendingTransfer (int productType, juce::int64 now);
    void sendTransferHeader (int productType);
    void sendTransferData (int productType);
    bool sendTransferPiece();
    void sendTransferEnd();
    void finishTransfer (int id, TransferEnd end);
    ReportCodec::TransferRequest requestOf (const TransferRecord& record) const;

    struct CommandSlot
    {
        int length = 0;
        std::array<uint8_t, maxCommandBytes> bytes {};
    };

    // Held by a pass, and by a step sent outside one: the two never overlap.
    std::mutex passLock;

    // Guards the multi-byte requests; never held while writing to the unit.
    std::mutex mailboxLock;
    std::array<CommandSlot, numCommandSlots> commandSlots;
    std::array<CommandSlot, numCommandSlots> pendingCommands; // pass scratch, writer thread only

    std::array<std::atomic<int>, numParameters> parameterMailbox;

    struct BlockRequest
    {
        int slot = 0;
        int finalFlag = 0;
        std::array<int, ReportCodec::krBlockLength> values {};
    };

    BlockRequest block, secondBlock;
    bool blockPending = false, secondBlockPending = false;

    int nameSlot = 0, nameCount = 0;
    std::array<uint8_t, maxNameChars> nameChars {};
    bool namePending = false;

    int slotCode = 0, slotA = 0, slotB = 0, slotC = 0;
    bool slotPending = false;

    std::atomic<bool> commandsPending { false };
    std::atomic<bool> parametersPending { false };
    std::atomic<bool> multiBytePending { false };
    std::atomic<float> progress { 0.0f };
    std::chrono::steady_clock::time_point nextParameterSend {}; // pass thread only

    // The link opening: when it last went (0: not since the last ask), and whether it was answered
    std::atomic<juce::int64> linkOpenSentAt { 0 };
    std::atomic<int> linkOpenAsks { 0 };
    std::atomic<bool> linkAnswered { false };

    mutable std::mutex transferLock; // guards the stored request and the running record
    std::optional<TransferImage> storedTransfer;
    std::optional<TransferRecord> runningRecord;
    std::atomic<int> runningTransferId { 0 };
    std::atomic<bool> transferStepSent { false }; // a step waits: no request is taken
    int lastTransferId = 0;
    RunningTransfer running; // under passLock
    std::atomic<int> transferSilenceMs { 5000 };
    std::atomic<int> transferCloseWaitMs { 1000 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (USBThread)
};

/** The writer, constructed when there is none; with restart set the old one is
    told to stop and retired first (retireUsbWriteThread). A stopped writer is started again. */
USBThread* getUsbWriteThread (bool restart);

/** The writer if there is one, without creating or starting anything. */
USBThread* findUsbWriteThread();

/** Tells the writer to stop and retires it without waiting for its thread: the next
    getUsbWriteThread makes a new one. */
void retireUsbWriteThread();

/** True while a retired writer's thread has not ended. */
bool retiredUsbWriteThreadsRunning();

/** Deletes the retired writers whose threads have ended; with releaseRunning, those still
    running are handed to ThreadStops (kept until they end). */
void deleteEndedUsbWriteThreads (bool releaseRunning);

/** True when the writer and the reader are both connected. */
bool usbLinkConnected();

/** Retired writers not deleted yet. */
int countRetiredUsbWriteThreads();

/** Deletes the retired writers and readers whose threads have ended, each kind once no
    retired thread of the other kind still runs (message thread). */
void deleteEndedUsbLinkThreads();

/** Stops the writer (up to 1000 ms) and deletes it, with the retired writers;
    one still running past its wait is released (ThreadStops), never deleted. */
void stopUsbWriteThread();

/** Shut-down: asks the writer and the reader to stop and waits for both before
    either is deleted, since each thread looks at the other while it runs. */
void stopUsbLinkThreads();
