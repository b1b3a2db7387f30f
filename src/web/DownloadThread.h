#pragma once

#include <juce_core/juce_core.h>

/** Fetches one address into a file or a memory block on its own thread. */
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

    DownloadThread (const juce::String& threadName, int priority);
    ~DownloadThread() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void run() override;

private:
    juce::CriticalSection listenerLock;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadThread)
};
