#pragma once

#include "usb/ReportCodec.h"

#include <juce_core/juce_core.h>

class MainTraitement;

#include <array>
#include <atomic>

/** The unit-to-host half of the link: reads one report at a time, stores what
    the unit says in the mirror and the controller, raises the flags that
    screens poll and asks the writer for the acknowledgement. */
class USBThreadR : public juce::Thread
{
public:
    static constexpr int numListTimes = 5;
    static constexpr int twoPartBlockSize = 128;

    USBThreadR();
    ~USBThreadR() override;

    /** A new reader over the HID layer, not started; the caller owns it. */
    static USBThreadR* create();

    /** Progress 0 and not connected. */
    void reset();

    void setConnected (bool isConnected) { connected.store (isConnected, std::memory_order_release); }
    /** Stores a ratio, always kept within 0..1. */
    void setProgress (float ratio);
    float getProgress() const { return progress.load(); }

    /** KR-404 family: slot 100 goes to the current parameters, others to the preset-block table. */
    void storePresetBlock (int slot, const int* values, int part);

    /** Handles one report from the unit as the I/O loop does. */
    void handleReport (const ReportCodec::Report& report);

    juce::String getLastName() const;
    juce::String getCabinetName() const;
    /** KR-404 family: the cabinet name of instance 0 (A) or 1 (B). */
    juce::String getCabinetName (int instance) const;

    //==============================================================================
    std::atomic<bool> stopFlag { false };
    std::atomic<bool> reopen { false };
    std::atomic<bool> go { false };
    std::atomic<bool> connected { false };
    std::atomic<int> blockLength { ReportCodec::vantaBlockLength };

    std::atomic<bool> operationFinished { false };
    std::atomic<bool> namesComplete { false };
    std::atomic<bool> blockReceived { false };
    /** The slot of the preset block last received, stored before blockReceived is raised. */
    std::atomic<int> blockSlot { -1 };
    std::array<std::atomic<int>, ReportCodec::krBlockLength> block {};
    std::array<std::array<std::atomic<int>, twoPartBlockSize>, 2> twoPartBlock {};
    // When each list came and when the first report of the link did, on LinkClock.
    std::array<std::atomic<juce::int64>, numListTimes> listTimes {};
    std::atomic<juce::int64> firstReportTime { 0 };
    std::atomic<int> recordCount { 0 };

protected:
    /** Asks the writer for the acknowledgement of the message just handled. */
    void acknowledge();

    /** Called once the unit is open: per family, block length and link mode. */
    void beginLink (int productType);

    /** A report the program cannot read: neither handled nor acknowledged. The link's first
        refusal is logged, so that a unit repeating it cannot flood the log. */
    void refuse (const ReportCodec::Report& report, const char* reason);

private:
    void handleKR (MainTraitement* controller, const ReportCodec::Report& report);
    void handleVanta (MainTraitement* controller, const ReportCodec::Report& report);
    void handleEvent (MainTraitement* controller, const ReportCodec::Report& report, ReportCodec::Family family);
    void handleDeviceInfo (MainTraitement* controller, const ReportCodec::Report& report, ReportCodec::Family family);
    void handlePresetName (MainTraitement* controller, const ReportCodec::Report& report, ReportCodec::Family family);
    void handleSlotPiece (MainTraitement* controller, const ReportCodec::Report& report, ReportCodec::Family family);
    void handleVantaBlock (MainTraitement* controller, const ReportCodec::Report& report);
    void handleStatus (const ReportCodec::Report& report, ReportCodec::Family family);
    void publishList (int kind, bool refresh);
    void setListTime (int kind);

    std::atomic<float> progress { 0.0f };
    std::atomic<bool> refusalLogged { false };

    mutable juce::CriticalSection textLock;
    juce::String lastName, cabinetName;
    std::array<juce::String, 2> cabinetNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (USBThreadR)
};

/** The reader, constructed when there is none; with restart set the old one is
    told to stop and retired first (retireUsbReadThread). A stopped reader is started again. */
USBThreadR* getUsbReadThread (bool restart);

/** The reader if there is one, without creating or starting anything. */
USBThreadR* findUsbReadThread();

/** Tells the reader to stop and retires it without waiting for its thread: the next
    getUsbReadThread makes a new one. */
void retireUsbReadThread();

/** True while a retired reader's thread has not ended. */
bool retiredUsbReadThreadsRunning();

/** Deletes the retired readers whose threads have ended; with releaseRunning, those still
    running are handed to ThreadStops (kept until they end). */
void deleteEndedUsbReadThreads (bool releaseRunning);

/** Retired readers not deleted yet. */
int countRetiredUsbReadThreads();

/** Stops the reader (up to 5000 ms) and deletes it; one still running is retired instead. */
void stopUsbReadThread();

/** Deletes the readers retired by earlier restarts (shut-down); one still running is
    released (ThreadStops), never deleted. */
void deleteRetiredUsbReadThreads();
