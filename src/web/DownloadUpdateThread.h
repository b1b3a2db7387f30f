#pragma once

#include "web/DownloadItem.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** Asks the update service for new software, firmware and impulses and
    downloads what its owner asks for. */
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

    DownloadUpdateThread();
    ~DownloadUpdateThread() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Each request makes the next pass run that task.
    void requestSoftwareCheck()     { softwareCheckRequested = true; }
    void requestFirmwareCheck()     { firmwareCheckRequested = true; }
    void requestFactoryImpulseCheck() { impulseCheckRequested = true; }
    void requestSoftwareDownload()  { softwareDownloadRequested = true; }
    void requestFirmwareDownload()  { firmwareDownloadRequested = true; }
    void requestImpulseDownload()   { impulseDownloadRequested = true; }

    bool isImpulseDownloadPending() const { return impulseDownloadRequested.load(); }

    /** 2 for the KR-404 family (two images), otherwise 1. */
    int getNumFirmwareFiles() const;

    /** One pass: the flagged tasks, then the listeners (last added first), then the flags cleared. */
    void run() override;

    // Results of the passes. The items are written by the thread and by the
    // shell's windows on the message thread, one field at a time.
    std::atomic<float> progress { 0.0f };
    DownloadItem programItem;
    std::array<DownloadItem, 2> firmwareItems;
    mutable juce::CriticalSection cabinetItemLock;
    juce::Array<DownloadItem> cabinetItems;

    int getNumCabinetItems() const;

private:
    void clearRequests();

    std::atomic<bool> softwareCheckRequested { false }, firmwareCheckRequested { false },
                      impulseCheckRequested { false }, softwareDownloadRequested { false },
                      firmwareDownloadRequested { false }, impulseDownloadRequested { false };

    juce::CriticalSection listenerLock;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadUpdateThread)
};

/** The process-wide update thread, created on first use. */
DownloadUpdateThread& getDownloadUpdateThread();

/** Stops and deletes the process-wide update thread (shut-down). */
void deleteDownloadUpdateThread();
