#pragma once

#include <juce_core/juce_core.h>

/** The store's data loader: account, catalogue, discounts and news. */
class InternetInfosThread : public juce::Thread
{
public:
    /** Told on the worker thread when a pass has ended. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void handleStoreInfos() = 0;
    };

    InternetInfosThread();
    ~InternetInfosThread() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Stops a pass and forgets what the last one fetched. */
    void reset();

    /** Empties the store items and product records. */
    void clearStoreLists();

    void run() override;

private:
    juce::CriticalSection listenerLock;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternetInfosThread)
};

/** The process-wide catalogue thread, created on first use. */
InternetInfosThread& getInternetInfosThread();

/** Stops and deletes the process-wide catalogue thread (shut-down). */
void deleteInternetInfosThread();
