#pragma once

#include "device/WorkerListeners.h"
#include "web/DownloadItem.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <optional>

/** Asks the update service for new software, firmware and impulses and downloads what its
    owner asks for, each file verified by its size and two sums before it replaces anything. */
class DownloadUpdateThread : public juce::Thread
{
public:
    /** Told on the worker thread when a pass has ended. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void downloadFinished() = 0;
    };

    /** Which collection the impulse check installs: "impulse" files or "vkcab" packages. */
    enum CollectionKind
    {
        impulseCollection = 1,
        cabinetCollection = 2
    };

    static constexpr int stopTimeoutMs = 5000;

    DownloadUpdateThread();
    ~DownloadUpdateThread() override;

    void addListener (Listener* listener);
    /** Returns once a call to the listener in flight on the worker thread has returned. */
    void removeListener (Listener* listener);
    /** Listener i under the lock, or null. */
    Listener* getListener (int index) const;

    // Each request makes a pass run that task: the next one, or the running one if it has
    // not reached the task yet. A request is never cleared unrun.
    void requestSoftwareCheck()       { request (checkSoftwareTask); }
    void requestFirmwareCheck();
    void requestFactoryImpulseCheck() { request (checkImpulsesTask); }
    void requestSoftwareDownload()    { request (downloadSoftwareTask); }
    void requestFirmwareDownload()    { request (downloadFirmwareTask); }
    void requestImpulseDownload()     { request (downloadImpulsesTask); }

    bool isImpulseDownloadPending() const { return (tasks.load() & downloadImpulsesTask) != 0; }

    /** True from a firmware check's request until that check has published what the list said. */
    bool isFirmwareCheckPending() const { return (tasks.load() & checkFirmwareTask) != 0 || firmwareCheckRunning.load(); }

    /** How long a firmware on the computer waits for the list's word: a service that answers
        slowly, or not at all, never keeps the firmware from the unit longer than this. Files
        are then taken as they are, and held against a list that comes meanwhile when they are sent. */
    static constexpr juce::int64 firmwareListWaitMs = 5000;

    /** True while a firmware check is pending and was asked for less than firmwareListWaitMs ago
        (on the link's clock). */
    bool isFirmwareListAwaited() const;

    /** Offers the firmware of these files again, as the lists of this run named them: each file
        becomes the firmware item of its place (the second empty for a single package), offered
        for download unless it is on the computer as listed. False, leaving the items as they
        were, when a list did not name every file or every file is as listed. */
    bool offerFirmwareAgain (const juce::File& first, const juce::File& second);

    /** 2 for the KR-404 family (two images), otherwise 1. */
    int getNumFirmwareFiles() const;

    /** The two running sums (mod 256) of a file: 0, or 1 when it is empty or unreadable. */
    static int computeFileSums (const juce::File& file, int& s1, int& s2);

    /** Whether the item's file is on the computer, a regular file with the size and sums the
        list announced. */
    static bool isPresentAndVerified (const DownloadItem& item);

    /** Running sums carried over a block of bytes; wrapping 32-bit sums keep their value mod 256. */
    struct RunningSums
    {
        void add (const void* data, size_t size);
        int first() const  { return (int) (s1 & 255); }
        int second() const { return (int) (s2 & 255); }

        juce::uint32 s1 = 0, s2 = 0;
    };

    void setCollectionKind (int kind) { collectionKind = kind; }

    /** Runs the requested tasks on the thread. A request made before this call is always
        run, however near the end of a pass it came. */
    void start();

    /** Passes until no task is left: the requested tasks in order, then the listeners (last
        added first). */
    void run() override;

    /** True from start() until the passes have run every task requested by then: once it
        reads false after a request and start(), that task has run, whatever it changed. */
    bool isPassActive() const;

    // Items, published under itemLock; read copies with the getters below.
    mutable juce::CriticalSection itemLock;
    DownloadItem programItem;
    std::array<DownloadItem, 2> firmwareItems;
    DownloadItemArray cabinetItems;
    juce::Array<int> installedItems;
    /** The firmware files the lists of this run named, whether or not they were offered:
        where each lands, its size and its sums, as the last list that named it gave them. */
    DownloadItemArray listedFirmware;

    DownloadItem getProgramItem() const;
    DownloadItem getFirmwareItem (int index) const;
    int getNumCabinetItems() const;
    /** What the lists of this run said of that firmware file, when one named it. */
    std::optional<DownloadItem> findListedFirmware (const juce::File& file) const;
    /** The version text of the first firmware item (the shell writes the local package's). */
    void setFirmwareVersionText (const juce::String& version);

    // Results and progress that the windows poll.
    std::atomic<float> mProgress { 0.0f };
    std::atomic<juce::int64> mBytesReceived { 0 };
    std::atomic<juce::int64> mBytesTotal { -1 };
    /** Seconds left of the file being downloaded; -1 while unknown. */
    std::atomic<double> mSecondsRemaining { -1.0 };
    std::atomic<bool> mNothingToInstall { false };
    std::atomic<bool> mInstallerResult { false };
    std::atomic<bool> mFirmwareResult { false };

private:
    enum Task
    {
        checkSoftwareTask = 1 << 0,
        checkFirmwareTask = 1 << 1,
        checkImpulsesTask = 1 << 2,
        downloadSoftwareTask = 1 << 3,
        downloadFirmwareTask = 1 << 4,
        downloadImpulsesTask = 1 << 5
    };

    void request (int task) { tasks.fetch_or (task); }
    /** Clears the task's flag and says whether it was set. */
    bool takeTask (int task) { return (tasks.fetch_and (~task) & task) != 0; }

    std::unique_ptr<juce::XmlElement> fetchUpdateList();
    void checkSoftware();
    void checkFirmware();
    void checkImpulses();
    /** Keeps the list's word on the check's first files (see listedFirmware). */
    void noteListed (const std::array<DownloadItem, 2>& items, int files);
    void downloadSoftware();
    void downloadFirmware();
    void downloadImpulses();

    /** Downloads item into its file, verified; false when there was no stream. */
    bool downloadItem (DownloadItem& item, float progressStart, float progressShare);
    void notifyListeners();

    void runPasses();

    std::atomic<int> tasks { 0 };
    std::atomic<bool> firmwareCheckRunning { false };
    std::atomic<juce::int64> firmwareCheckAskedMs { 0 };
    mutable juce::CriticalSection passLock; // the end of the last pass against start
    bool passActive = false;
    std::atomic<int> collectionKind { cabinetCollection };

    WorkerListeners<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadUpdateThread)
};

/** The process-wide update thread, created on first use. */
DownloadUpdateThread& getDownloadUpdateThread();

/** The process-wide update thread if it exists, without creating it. */
DownloadUpdateThread* findDownloadUpdateThread();

/** Stops and deletes the process-wide update thread (shut-down). */
void deleteDownloadUpdateThread();
