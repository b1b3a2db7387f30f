/*
 * Keeps the cabinet lists that a background filter pass works with, and starts and stops that
 * pass. The setters prepare a new list first, then take dataLock, copy the current Sources, change
 * the copy and put it in place of the old one. Whoever still holds the earlier pointer therefore
 * keeps a consistent set. Results sit behind the same lock and are handed out as copies. One
 * shared instance is created on first use and given up by deleteGlobalFilterThread().
 */
#include "files/FilterThread.h"

#include "device/Log.h"
#include "device/NameTables.h"
#include "device/ThreadStops.h"
#include "files/FilterThreadData.h"

#include <mutex>

using namespace FilterThreadData;

namespace
{
    // Milliseconds. startFiltering() can use the stop timeout twice, once waiting for listeners to
    // be told and once in stopThread(), so a call may block for about ten seconds.
    constexpr int handOverTimeoutMs = 2000;
    constexpr int stopTimeoutMs = 5000;
    constexpr int destructorTimeoutMs = 3000;

    /** Releases a lock taken with tryEnter. */
    struct HeldLock
    {
        // The lock must already be held when this is built: it does not enter, it only exits. Pair
        // it with a successful lockForHandOver().
        juce::CriticalSection& lock;
        ~HeldLock() { lock.exit(); }
    };
}

namespace
{
    /** The entries of a catalogue list (computer or store), sorted by name, and their names
        in the list's own order; the records' list pictures are moved over. */
    std::shared_ptr<juce::Array<CabinetInfo>> catalogueEntries (juce::Array<CabinetRecord>& records, bool fromStore,
                                                                juce::StringArray& names)
    {
        // Takes the records by reference and leaves the caller's array empty. The names are
        // collected in the loop, before the sort, so names[i] need not belong to entry i of the
        // returned list.
        auto list = std::make_shared<juce::Array<CabinetInfo>>();
        const auto defaultPicture = getEmbeddedResourceBytes ("cabimgdefault_png");
        list->ensureStorageAllocated (records.size());

        for (auto& record : records)
        {
            CabinetInfo info;
            info.sizeCode = record.size;

            if (fromStore)
            {
                // Store entries are grouped by the store's own category and get no file; computer
                // entries are grouped by the size name and carry their cabinet file.
                info.sizeName = record.storeCategory;
                info.storeValue = record.storeValue;
            }
            else
            {
                info.sizeName = getCabinetSizeName (record.size);
                info.file = record.file;

                // A code outside the table has no size name: listed under the catch-all.
                if (info.sizeName.isEmpty())
                    info.sizeName = listSeparator;
            }

            info.type = record.instrument;
            info.name = record.name;
            info.text = record.description;
            info.text2 = record.recordingStudio;
            info.list1 = record.microphones;
            info.list2 = record.categories;
            info.flag = 1;
            info.picture = record.pictureC.isEmpty() ? defaultPicture : std::move (record.pictureC);
            names.add (info.name);
            list->add (std::move (info));
        }

        records.clear();
        // An empty list gives a last index of -1, which sortCabinetInfos() treats as nothing to
        // do.
        sortCabinetInfos (*list, 0, list->size() - 1);
        return list;
    }
}

//==============================================================================
FilterThread::FilterThread (int threadPriority)
    : juce::Thread ("Filter Thread"),
      priority (threadPriority),
      sources (std::make_shared<Sources>()),
      results (std::make_unique<Results>())
{
    rebuildCategories();
}

FilterThread::~FilterThread()
{
    // The thread works on members of this object, so it has to end before they are destroyed.
    stopThread (destructorTimeoutMs);
}

//==============================================================================
void FilterThread::setInstrumentFilter (int kind, bool on)
{
    // Kinds outside 0 to 2 are ignored. The switches are atomics, so they need no dataLock;
    // setting one starts no pass.
    if (juce::isPositiveAndBelow (kind, 3))
        instrumentFilters[kind] = on;
}

bool FilterThread::getInstrumentFilter (int kind) const
{
    // A kind out of range reads as off, and the check comes first so that the array is not indexed
    // with it.
    return juce::isPositiveAndBelow (kind, 3) && instrumentFilters[kind].load();
}

void FilterThread::setSourceFilter (int source, bool on)
{
    if (juce::isPositiveAndBelow (source, 3))
        sourceFilters[source] = on;
}

bool FilterThread::getSourceFilter (int source) const
{
    return juce::isPositiveAndBelow (source, 3) && sourceFilters[source].load();
}

void FilterThread::setFavouritesListFilter (bool on) { favouritesListFilter = on; }
bool FilterThread::getFavouritesListFilter() const { return favouritesListFilter.load(); }

void FilterThread::setSearchText (const juce::String& text)
{
    // A string object cannot be swapped atomically, so unlike the switches the text is written and
    // read under the lock.
    const juce::ScopedLock sl (dataLock);
    searchText = text;
}

juce::String FilterThread::getFilterText() const
{
    const juce::ScopedLock sl (dataLock);
    return searchText;
}

void FilterThread::setUserImpulseFolder (const juce::File& folder)
{
    const juce::ScopedLock sl (dataLock);
    userImpulseFolder = folder;
}

juce::File FilterThread::getUserImpulseFolder() const
{
    const juce::ScopedLock sl (dataLock);
    return userImpulseFolder;
}

//==============================================================================
bool FilterThread::lockForHandOver (const char* errorText)
{
    // The lock is only ever held to copy or swap, so this wait is a safeguard.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) handOverTimeoutMs;

    // On success the lock stays held and the caller has to release it, which the setters do
    // through HeldLock. On a timeout nothing is held and the caller must leave the sources alone.
    while (! dataLock.tryEnter())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
        {
            debugLog ("%s", errorText);
            return false;
        }

        juce::Thread::sleep (1);
    }

    return true;
}

// Joins the fixed size names, the catch-all and the store's categories into one list sorted
// without regard to case. It starts from the current sources, so a caller must put its own changes
// there first; otherwise they are missing from the result.
void FilterThread::rebuildCategories()
{
    // Caller holds dataLock, or the object is being built.
    auto next = std::make_shared<Sources> (*sources);
    juce::StringArray categories;

    for (const auto* sizeName : cabinetSizeNames)
        categories.add (sizeName);

    categories.add (listSeparator);

    // The comparison is case-sensitive, so two store categories that differ only in case both
    // stay.
    for (const auto& category : next->storeCategories)
        if (! categories.contains (category))
            categories.add (category);

    categories.sort (true);
    next->categories = categories;
    // Published as a new object instead of an edit in place, because a reader may still hold the
    // previous one.
    sources = next;
}

// Returns false when the lock could not be had in time; the earlier list and its received flag
// then stay as they were.
bool FilterThread::setDeviceCabinets (const CabinetSlotRecord* records, int count)
{
    auto list = std::make_shared<juce::Array<CabinetInfo>>();
    juce::StringArray names;

    // A null pointer or a count of 0 gives an empty list, which is still stored and counts as
    // received.
    for (int i = 0; records != nullptr && i < count; ++i)
    {
        if (! records[i].isUsed())
            continue;

        list->add (CabinetInfo::fromCabinetSlot (records[i]));
        // Names keep slot order without the unused slots: with only slots 0 and 2 in use, slot 2's
        // name is at index 1. The list itself is sorted afterwards.
        names.add (list->getLast().name);
    }

    sortCabinetInfos (*list, 0, list->size() - 1);

    if (! lockForHandOver ("FilterThread Err 01"))
        return false;

    {
        std::shared_ptr<const Sources> retired; // the replaced list is freed after the lock
        // Locals are destroyed in reverse order, so this lock is released before retired lets go
        // of the old sources. Declaring it above retired would free them under the lock.
        const HeldLock held { dataLock };
        retired = sources;
        auto next = std::make_shared<Sources> (*sources);
        next->unit = std::move (list);
        next->unitNames = names;
        next->unitReceived = true;
        sources = next;
        rebuildCategories();
    }

    return true;
}

bool FilterThread::setDeviceUserImpulses (const UserImpulseTable& table, int bank)
{
    // An unknown bank is refused before anything is read from the table.
    if (! juce::isPositiveAndBelow (bank, numBanks))
        return false;

    auto list = std::make_shared<juce::Array<CabinetInfo>>();

    // This list is not sorted, so entries stay in slot order.
    for (int slot = 0; slot < slotsPerBank; ++slot)
    {
        const auto& record = table[(size_t) bank][(size_t) slot];

        if (! record.isUsed())
            continue;

        CabinetInfo info;
        info.name = record.getName();
        info.type = 2;
        // The slot itself: the same as the position while the unit keeps its slots packed,
        // and still the right slot when it does not.
        info.unitIndex = slot;
        list->add (info);
    }

    if (! lockForHandOver ("FilterThread Err 03"))
        return false;

    std::shared_ptr<const Sources> retired; // the replaced list is freed after the lock
    const HeldLock held { dataLock };
    retired = sources;
    auto next = std::make_shared<Sources> (*sources);
    // Only this bank's pointer changes; the copied Sources goes on sharing the lists of the other
    // banks.
    next->banks[(size_t) bank] = std::move (list);
    next->banksReceived[(size_t) bank] = true;
    sources = next;
    return true;
}

bool FilterThread::setComputerCabinets (juce::Array<CabinetRecord> records)
{
    // The records arrive by value, so catalogueEntries() can take their pictures and clear the
    // array without touching the caller's own.
    juce::StringArray names;
    auto list = catalogueEntries (records, false, names);

    if (! lockForHandOver ("FilterThread Err 02"))
        return false;

    std::shared_ptr<const Sources> retired; // the replaced list is freed after the lock
    const HeldLock held { dataLock };
    retired = sources;
    auto next = std::make_shared<Sources> (*sources);
    next->computer = std::move (list);
    next->computerNames = names;
    next->computerReceived = true;
    sources = next;
    return true;
}

bool FilterThread::setStoreCabinets (juce::Array<CabinetRecord> records)
{
    juce::StringArray names, storeCategories;
    auto list = catalogueEntries (records, true, names);

    // Collected from the finished entries, so each category appears once, in the order in which
    // the name-sorted list first shows it.
    for (const auto& entry : *list)
        storeCategories.addIfNotAlreadyThere (entry.sizeName);

    if (! lockForHandOver ("FilterThread Err 04"))
        return false;

    std::shared_ptr<const Sources> retired; // the replaced list is freed after the lock
    const HeldLock held { dataLock };
    retired = sources;
    auto next = std::make_shared<Sources> (*sources);
    next->store = std::move (list);
    next->storeNames = names;
    next->storeCategories = storeCategories;
    next->storeReceived = true;
    sources = next;
    // Has to follow the assignment above, since it reads storeCategories from sources; run
    // earlier, it would merge the previous store's categories. Both steps share one lock, so no
    // reader sees the new store with the old category list.
    rebuildCategories();
    return true;
}

void FilterThread::setFavouritesSource (const juce::Array<CabinetInfo>& favourites)
{
    // The array is copied before the lock is taken. Only the user's own list is replaced here; the
    // merged favourites in the results are left as they are.
    auto list = std::make_shared<const juce::Array<CabinetInfo>> (favourites);
    const juce::ScopedLock sl (dataLock);
    auto next = std::make_shared<Sources> (*sources);
    next->favourites = std::move (list);
    sources = next;
}

juce::Array<CabinetInfo> FilterThread::getFavouritesSource() const
{
    // Only the pointer is taken under the lock. The list behind it is const, so the longer copy of
    // the entries can be made after the lock is released.
    InfoList list;

    {
        const juce::ScopedLock sl (dataLock);
        list = sources->favourites;
    }

    return *list;
}

// These flags tell an empty list from one that has not arrived: a unit without cabinets still
// answers true once its list was set.
bool FilterThread::hasDeviceCabinets() const   { const juce::ScopedLock sl (dataLock); return sources->unitReceived; }
bool FilterThread::hasComputerCabinets() const { const juce::ScopedLock sl (dataLock); return sources->computerReceived; }
bool FilterThread::hasStoreCabinets() const    { const juce::ScopedLock sl (dataLock); return sources->storeReceived; }

bool FilterThread::hasAllUserImpulseBanks() const
{
    const juce::ScopedLock sl (dataLock);

    for (auto received : sources->banksReceived)
        if (! received)
            return false;

    return true;
}

//==============================================================================
void FilterThread::startFiltering (int newMode)
{
    if (isThreadRunning())
    {
        // Read once, so that the decisions below agree even if the pass ends in the meantime.
        const auto working = state.load() == running;

        // A filter request lets a rebuild that is still working finish it.
        if (newMode == 1 && mode.load() == 0 && working)
            return;

        // A listener asking from the pass's own thread: the pass runs once more.
        if (juce::Thread::getCurrentThread() == this)
        {
            // Stopping here would make the thread wait for itself, so the request is only noted,
            // with the mode the repeat should use.
            mode = newMode;
            restartRequested = true;
            return;
        }

        // A pass that has ended is telling its listeners: all of them are told first.
        if (! working)
            waitForThreadToExit (stopTimeoutMs);

        // A pass still working is told to exit and waited for. After the wait above, this also
        // deals with a thread that did not end in time.
        stopThread (stopTimeoutMs);
    }

    // Set before the thread starts, so that it finds its mode and a second call made right away
    // sees a pass at work.
    state = running;
    mode = newMode;

    // A negative priority takes the library's default. Otherwise 0 to 2 start low, 3 to 7 normal
    // and 8 or more high.
    if (priority < 0)
        startThread();
    else
        startThread (priority >= 8 ? Priority::high : priority <= 2 ? Priority::low : Priority::normal);
}

void FilterThread::stopAndReset (bool keepSources)
{
    // The thread is stopped before the state and the sources change, so no pass is left working
    // while they are reset.
    stopThread (stopTimeoutMs);
    state = idle;

    if (keepSources)
        return;

    // Drops just the computer and store lists. The unit's cabinets, its banks, the favourites and
    // the results stay.
    const juce::ScopedLock sl (dataLock);
    auto next = std::make_shared<Sources> (*sources);
    next->computer = emptyList();
    next->store = emptyList();
    next->computerNames.clear();
    next->storeNames.clear();
    next->storeCategories.clear();
    next->computerReceived = false;
    next->storeReceived = false;
    sources = next;
    rebuildCategories();
}

// Removes what came from the unit and discards the results, which may contain its entries.
// Computer, store and favourites remain, and the categories need no rebuild because none of them
// comes from the unit.
void FilterThread::forgetUnit()
{
    stopAndReset (true);

    std::shared_ptr<const Sources> retiredSources; // both freed after the lock
    std::unique_ptr<Results> retiredResults;
    const juce::ScopedLock sl (dataLock);
    retiredSources = sources;
    auto next = std::make_shared<Sources> (*sources);
    next->unit = emptyList();
    next->unitNames.clear();
    next->unitReceived = false;

    for (auto& bank : next->banks)
        bank = emptyList();

    next->banksReceived = {};
    sources = next;
    // Moved out rather than overwritten, so that the old result lists are destroyed after the lock
    // is released.
    retiredResults = std::move (results);
    results = std::make_unique<Results>();
}

void FilterThread::setMergedInput (const juce::Array<CabinetInfo>& merged, const juce::Array<CabinetInfo>& mergedFavourites)
{
    // Copied before the lock is taken; under the lock only the pointer of the merged list changes
    // hands.
    FilterThreadData::InfoList next = std::make_shared<const juce::Array<CabinetInfo>> (merged);
    FilterThreadData::InfoList retired; // freed after the lock
    const juce::ScopedLock sl (dataLock);
    retired = results->merged;
    results->merged = std::move (next);
    results->mergedFavourites = mergedFavourites;
    // Raised under the same lock as the lists, so the count and the lists it stands for change
    // together.
    ++inputGeneration;
}

// Starts over with new Sources and Results, favourites included, but does not stop the thread. The
// rebuild puts the fixed size names and the catch-all back, and both counters move because both
// kinds of list changed.
void FilterThread::clearLists()
{
    const juce::ScopedLock sl (dataLock);
    sources = std::make_shared<Sources>();
    rebuildCategories();
    results = std::make_unique<Results>();
    ++favouriteGeneration;
    ++inputGeneration;
}

// Adds the entry to the favourites or takes it out, and returns true when it was removed. The
// favourites change in one locked step; the mark in the merged list follows in a second one,
// because that list has to be copied.
bool FilterThread::toggleFavourite (const CabinetInfo& entry)
{
    bool removed = false;
    InfoList current;

    {
        const juce::ScopedLock sl (dataLock);
        auto& favourites = results->mergedFavourites;
        const auto found = findFavourite (favourites, entry);
        removed = found >= 0;

        // The user's list follows, so that a rebuild keeps the change.
        auto source = std::make_shared<juce::Array<CabinetInfo>> (*sources->favourites);

        if (removed)
        {
            favourites.remove (found);
            // The two lists may differ. If the user's list lacks the entry, the index is negative
            // and remove() does nothing.
            source->remove (findFavourite (*source, entry));
        }
        else
        {
            auto added = entry;
            // Marked on a copy, so the caller's entry is unchanged.
            added.flag2 = 1;
            favourites.add (added);
            source->add (added);
        }

        auto next = std::make_shared<Sources> (*sources);
        next->favourites = std::move (source);
        sources = next;
        ++favouriteGeneration;
        current = results->merged;
    }

    // The position comes from the caller and may belong to an older list. With 4 entries, position
    // 4 is refused: the favourites have changed by then, only the mark in the merged list is
    // skipped.
    if (! juce::isPositiveAndBelow (entry.position, current->size()))
    {
        debugLog ("FilterThread Err 05 Arg = %i", entry.position);
        return removed;
    }

    // The merged list is copied outside the lock; a pass that published meanwhile saw the
    // changed favourites already.
    auto merged = std::make_shared<juce::Array<CabinetInfo>> (*current);
    merged->getReference (entry.position).flag2 = removed ? 0 : 1;
    InfoList retired = merged;

    {
        const juce::ScopedLock sl (dataLock);

        // Replaced only if the list is still the one that was copied; otherwise the newer list
        // stays and this copy is dropped. Either way, what is left in retired is freed outside the
        // lock.
        if (results->merged == current)
            std::swap (results->merged, retired);
    }

    return removed;
}

//==============================================================================
#define FILTER_THREAD_RESULT(getter, field)               \
    juce::Array<CabinetInfo> FilterThread::getter() const \
    {                                                     \
        const juce::ScopedLock sl (dataLock);             \
        return results->field;                            \
    }

// These getters copy the array while holding the lock, because the results keep these lists by
// value. The merged list is held by pointer, so its getter below copies after releasing the lock.
FILTER_THREAD_RESULT (getMergedFavourites, mergedFavourites)
FILTER_THREAD_RESULT (getFilteredList, filtered)
FILTER_THREAD_RESULT (getFilteredFavourites, filteredFavourites)
FILTER_THREAD_RESULT (getFavouritesList, favouritesList)
#undef FILTER_THREAD_RESULT

juce::Array<CabinetInfo> FilterThread::getMergedList() const
{
    InfoList merged;

    {
        const juce::ScopedLock sl (dataLock);
        merged = results->merged;
    }

    return *merged;
}

juce::Array<juce::File> FilterThread::getComputerFiles() const
{
    const juce::ScopedLock sl (dataLock);
    return results->computerFiles;
}

juce::StringArray FilterThread::getCategoryList() const
{
    const juce::ScopedLock sl (dataLock);
    return sources->categories;
}

//==============================================================================
void FilterThread::addListener (Listener* listener)
{
    listeners.add (listener);
}

void FilterThread::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

FilterThread::Listener* FilterThread::getListener (int index) const
{
    return listeners.get (index);
}

bool FilterThread::hasListener (Listener* listener) const
{
    return listeners.contains (listener);
}

//==============================================================================
void sortCabinetInfos (juce::Array<CabinetInfo>& array, int first, int last)
{
    // Both ends are inclusive and are clamped to the array, so a range reaching past it sorts what
    // exists and an empty one returns at once.
    first = juce::jmax (0, first);
    last = juce::jmin (last, array.size() - 1);

    if (first >= last)
        return;

    // Stable, so entries whose names differ only in case keep their earlier order. The + 1 turns
    // the inclusive last index into the exclusive end the algorithm expects.
    std::stable_sort (array.begin() + first, array.begin() + last + 1, [] (const CabinetInfo& a, const CabinetInfo& b)
    {
        return a.name.compareIgnoreCase (b.name) < 0;
    });
}

//==============================================================================
namespace
{
    std::unique_ptr<FilterThread> globalFilterThread;
    std::mutex globalFilterThreadMutex;
}

// The mutex keeps two first callers from building two instances. The reference holds until
// deleteGlobalFilterThread(); a call after that builds a new instance.
FilterThread& getGlobalFilterThread()
{
    const std::lock_guard<std::mutex> guard (globalFilterThreadMutex);

    if (globalFilterThread == nullptr)
        globalFilterThread = std::make_unique<FilterThread> (-1);

    return *globalFilterThread;
}

void deleteGlobalFilterThread()
{
    std::unique_ptr<FilterThread> dying;

    {
        const std::lock_guard<std::mutex> guard (globalFilterThreadMutex);
        // Taken out under the mutex but destroyed after it is released, since the destructor may
        // wait up to three seconds and would otherwise block callers of getGlobalFilterThread().
        dying = std::move (globalFilterThread);
    }

    // Never deleted under its own feet: one still running past the controller's wait is left to end.
    if (dying != nullptr && dying->isThreadRunning())
        ThreadStops::release (std::move (dying));
}
