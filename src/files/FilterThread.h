#pragma once

#include <juce_core/juce_core.h>

/** Builds the cabinet browser's lists from the unit, the computer and the store
    on its own thread, and tells its listeners when a pass has ended. */
class FilterThread : public juce::Thread
{
public:
    /** Told on the worker thread when a pass has ended. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void filterThreadFinished (FilterThread* thread) = 0;
    };

    enum InstrumentFilter { guitarFilter = 0, bassFilter = 1, userFilter = 2 };
    enum SourceFilter { unitSource = 0, computerSource = 1, onlineSource = 2 };

    /** The priority is a hint that Linux threads without privileges cannot take. */
    explicit FilterThread (int priority = 5);
    ~FilterThread() override;

    void setInstrumentFilter (int kind, bool on);
    bool getInstrumentFilter (int kind) const;
    void setSourceFilter (int source, bool on);
    bool getSourceFilter (int source) const;
    void setUserImpulseFolder (const juce::File& folder);
    juce::File getUserImpulseFolder() const;

    /** Starts a pass; mode 0 rebuilds and filters. */
    void startFiltering (int mode);

    /** Stops a running pass; unless told to keep them, forgets the computer and store lists. */
    void stopAndReset (bool keepSources);

    /** Empties every list. */
    void clearLists();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void run() override;

private:
    std::atomic<bool> instrumentFilters[3] { true, true, false };
    std::atomic<bool> sourceFilters[3] { false, true, false };
    juce::CriticalSection folderLock;
    juce::File userImpulseFolder;

    juce::CriticalSection listenerLock;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterThread)
};

/** The process-wide list builder, created on first use. */
FilterThread& getGlobalFilterThread();

/** Stops and deletes the process-wide list builder (shut-down). */
void deleteGlobalFilterThread();
