#pragma once

#include "device/WorkerListeners.h"
#include "files/CabinetPackage.h"

#include <juce_core/juce_core.h>

#include <atomic>

/** Fetches one address, into a file or a memory block, on its own thread, in blocks of
    32,768 bytes. A download replaces its destination only when the reply is whole, and ends
    early (as a transfer that ended early) when the reply announces or brings more than its
    limit: by default the size of a cabinet package, what the program fetches this way. */
class DownloadThread : public juce::Thread
{
public:
    /** Told on the worker thread when a download pass has ended. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void downloadFinished() = 0;
    };

    enum Kind
    {
        nothingSet = 0,
        toFile = 1,
        toMemory = 2
    };

    enum Status
    {
        notStarted = -1,
        complete = 0,
        notWritable = 1,
        endedEarly = 2,
        failed = 3
    };

    static constexpr int stopTimeoutMs = 5000;
    static constexpr int destructionTimeoutMs = 3000;

    DownloadThread (const juce::String& threadName, int priority);
    ~DownloadThread() override;

    /** Download into file; spaces in the address are sent as "%20". */
    void setFileDownload (const juce::URL& address, const juce::File& file,
                          juce::int64 maxBytes = CabinetPackage::maxPackageSize);

    /** Download into block (owned by the caller); name is the owner's label. */
    void setMemoryDownload (const juce::URL& address, const juce::String& name, juce::MemoryBlock* block,
                            juce::int64 maxBytes = CabinetPackage::maxPackageSize);

    /** Stops a running pass (it is cancelled, not killed) and starts a new one. */
    void startDownload();

    bool isSuccessful() const { return success.load(); }
    juce::String getDownloadName() const;
    juce::URL getAddress() const;

    void addListener (Listener* listener);
    /** Returns once a call to the listener in flight on the worker thread has returned. */
    void removeListener (Listener* listener);

    void run() override;

    /** Read by the owners from their timers. */
    std::atomic<double> mProgress { 0.0 };
    std::atomic<int> mDownloadStatus { notStarted };

private:
    void downloadToFile (const juce::URL& url, const juce::File& file, juce::int64 maxBytes);
    void downloadToMemory (const juce::URL& url, juce::MemoryBlock* block, juce::int64 maxBytes);
    void notifyListeners();

    const int priority;
    mutable juce::CriticalSection settingsLock; // guards the download's settings below
    juce::String name;
    juce::URL address;
    juce::MemoryBlock* destinationBlock = nullptr;
    juce::File destinationFile;
    juce::int64 limit = CabinetPackage::maxPackageSize;
    int kind = nothingSet;
    std::atomic<bool> success { false };

    WorkerListeners<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadThread)
};
