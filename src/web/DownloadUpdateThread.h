#pragma once

#include <juce_core/juce_core.h>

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

    void run() override;

private:
    juce::CriticalSection listenerLock;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadUpdateThread)
};

/** The process-wide update thread, created on first use. */
DownloadUpdateThread& getDownloadUpdateThread();

/** Stops and deletes the process-wide update thread (shut-down). */
void deleteDownloadUpdateThread();
