#pragma once

#include "device/SharedRecords.h"
#include "device/WorkerListeners.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>

/** Builds the cabinet browser's lists from the unit, the computer and the store on its
    own thread, marks the user's favourites, filters by kind, source and search words, and
    tells its listeners when a pass has ended.

    A pass works on a snapshot of the sources and settings taken under a short lock, and
    publishes its results under the same lock; hand-overs, settings and favourites never wait
    for a pass. Every accessor returns a copy. */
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
    enum State { idle = 0, running = 1, finished = 2 };

    static constexpr int numBanks = 4;
    static constexpr int slotsPerBank = 128;
    using UserImpulseTable = std::array<std::array<UserImpulseSlotRecord, slotsPerBank>, numBanks>;

    /** A negative priority takes the library's default. Not started here. */
    explicit FilterThread (int priority = -1);
    ~FilterThread() override;

    // Filter settings: read by the next filter pass.
    void setInstrumentFilter (int kind, bool on);
    bool getInstrumentFilter (int kind) const;
    void setSourceFilter (int source, bool on);
    bool getSourceFilter (int source) const;
    void setFavouritesListFilter (bool on);
    bool getFavouritesListFilter() const;
    void setSearchText (const juce::String& text);
    juce::String getFilterText() const;
    void setUserImpulseFolder (const juce::File& folder);
    juce::File getUserImpulseFolder() const;

    // Hand-overs: each replaces one source list; false (logged) when the lists stay locked 2 s.
    bool setDeviceCabinets (const CabinetSlotRecord* records, int count);
    bool setDeviceUserImpulses (const UserImpulseTable& table, int bank);
    bool setComputerCabinets (juce::Array<CabinetRecord> records);
    bool setStoreCabinets (juce::Array<CabinetRecord> records);
    void setFavouritesSource (const juce::Array<CabinetInfo>& favourites);
    juce::Array<CabinetInfo> getFavouritesSource() const;

    bool hasDeviceCabinets() const;
    bool hasComputerCabinets() const;
    bool hasStoreCabinets() const;
    bool hasAllUserImpulseBanks() const;

    /** Starts a pass: mode 0 rebuilds and filters, 1 filters the merged list. A filter
        request during a rebuild lets the rebuild run; anything else restarts the pass. */
    void startFiltering (int mode);

    /** Stops a running pass and returns to idle; unless told to keep them, forgets the
        computer and store lists. */
    void stopAndReset (bool keepSources);

    /** Stops a running pass and forgets the unit's cabinets and impulse banks and every
        result, keeping the computer's and the store's lists: another unit never shows the
        lists of the one before. */
    void forgetUnit();

    /** Adds the entry to the merged favourites or removes it; true when it was removed. */
    bool toggleFavourite (const CabinetInfo& entry);

    /** Empties the source lists, the banks, the favourites source and every result. */
    void clearLists();

    /** Takes another builder's merged list as this one's, so that a filter pass (mode 1)
        filters it instead of rebuilding from this builder's own sources. */
    void setMergedInput (const juce::Array<CabinetInfo>& merged, const juce::Array<CabinetInfo>& mergedFavourites = {});

    // Results of the last pass
    int getState() const { return state.load(); }
    int getMode() const { return mode.load(); }
    juce::Array<CabinetInfo> getMergedList() const;
    juce::Array<CabinetInfo> getMergedFavourites() const;
    juce::Array<CabinetInfo> getFilteredList() const;
    juce::Array<CabinetInfo> getFilteredFavourites() const;
    juce::Array<CabinetInfo> getFavouritesList() const;
    juce::Array<juce::File> getComputerFiles() const;
    juce::StringArray getCategoryList() const;

    void addListener (Listener* listener);
    /** Returns once a call to the listener in flight on the worker thread has returned. */
    void removeListener (Listener* listener);
    Listener* getListener (int index) const;
    bool hasListener (Listener* listener) const;

    void run() override;

    /** Whether an entry's texts hold every search word (the rules of the browser's search). */
    static bool matchesSearchText (const CabinetInfo& entry, const juce::String& searchText,
                                   const juce::StringArray& categories, int productType);
    static bool matchesSearchWord (const CabinetInfo& entry, const juce::String& word,
                                   const juce::StringArray& categories, int productType);
    /** The words of a search text; none for an empty text. */
    static juce::StringArray splitSearchText (const juce::String& text);

private:
    struct Sources;
    struct Results;
    struct Settings;

    bool lockForHandOver (const char* errorText);
    void rebuildCategories();
    void buildList (const Sources& source, const juce::File& folder,
                    juce::Array<CabinetInfo>& merged, juce::Array<CabinetInfo>& mergedFavourites);
    void applyFilter (Results& next, const Settings& settings, const juce::StringArray& categories);

    const int priority;
    std::atomic<int> state { idle };
    std::atomic<int> mode { 0 };
    std::atomic<bool> instrumentFilters[3] { true, true, true };
    std::atomic<bool> sourceFilters[3] { true, true, true };
    std::atomic<bool> favouritesListFilter { true };
    std::atomic<bool> restartRequested { false };

    // Guards everything below; held only to copy or swap.
    mutable juce::CriticalSection dataLock;
    std::shared_ptr<const Sources> sources;
    std::unique_ptr<Results> results;
    juce::String searchText;
    juce::File userImpulseFolder;
    int favouriteGeneration = 0;
    // Raised by each merged list handed over or cleared: a pass that began before it must
    // not publish over it.
    int inputGeneration = 0;

    WorkerListeners<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterThread)
};

/** Sorts entries first to last (inclusive) by name, ignoring letter case. */
void sortCabinetInfos (juce::Array<CabinetInfo>& array, int first, int last);

/** The process-wide list builder, created on first use. */
FilterThread& getGlobalFilterThread();

/** Stops and deletes the process-wide list builder (shut-down). */
void deleteGlobalFilterThread();
