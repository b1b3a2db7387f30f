#include "files/FilterThread.h"

#include "device/Log.h"
#include "device/MainTraitement.h"
#include "device/NameTables.h"
#include "files/CabinetPackage.h"
#include "files/NameRules.h"
#include "resources/EmbeddedResources.h"

#include <mutex>
#include <unordered_map>

namespace
{
    constexpr int handOverTimeoutMs = 2000;
    constexpr int stopTimeoutMs = 5000;
    constexpr int destructorTimeoutMs = 3000;
    constexpr int publishAttempts = 3;
    constexpr const char* loginDescription =
        "You must be logged to a Veldmark Account to get Veldmark cabinet descriptions.";

    using InfoList = std::shared_ptr<const juce::Array<CabinetInfo>>;

    InfoList emptyList()
    {
        static const InfoList empty = std::make_shared<const juce::Array<CabinetInfo>>();
        return empty;
    }

    juce::MemoryBlock embeddedPicture (const char* name)
    {
        int size = 0;

        if (const auto* data = findEmbeddedResource (name, size))
            return { data, (size_t) size };

        return {};
    }

    struct NameIndex
    {
        explicit NameIndex (const juce::StringArray& names)
        {
            for (int i = names.size(); --i >= 0;)
                firstIndex[names[i].toStdString()] = i;
        }

        int indexOf (const juce::String& name) const
        {
            const auto found = firstIndex.find (name.toStdString());
            return found == firstIndex.end() ? -1 : found->second;
        }

        std::unordered_map<std::string, int> firstIndex;
    };

    /** Releases a lock taken with tryEnter. */
    struct HeldLock
    {
        juce::CriticalSection& lock;
        ~HeldLock() { lock.exit(); }
    };

    bool isStopping()
    {
        auto* thread = juce::Thread::getCurrentThread();
        return thread != nullptr && thread->threadShouldExit();
    }

    bool isUserImpulseFile (const juce::File& file)
    {
        const auto name = file.getFileName().toLowerCase();
        return name.endsWith ("kur") || name.endsWith (".wav") || name.endsWith (".aif") || name.endsWith (".aiff");
    }

    /** Depth first, each folder's entries sorted ignoring case, so the running numbers stay
        the same from one scan to the next. Linked folders are not followed (no loops). */
    void scanUserImpulses (const juce::File& folder, juce::Array<juce::File>& found)
    {
        auto children = folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false);

        struct ByName
        {
            static int compareElements (const juce::File& a, const juce::File& b)
            {
                return a.getFileName().compareIgnoreCase (b.getFileName());
            }
        } byName;

        children.sort (byName);

        for (const auto& child : children)
        {
            if (isStopping())
                return;

            if (child.isDirectory())
            {
                if (! child.isSymbolicLink())
                    scanUserImpulses (child, found);
            }
            else if (isUserImpulseFile (child))
            {
                found.add (child);
            }
        }
    }

    bool containsWord (const juce::String& text, const juce::String& word)
    {
        return text.containsIgnoreCase (word);
    }

    template <size_t N>
    juce::String tableName (const std::array<const char*, N>& table, int index)
    {
        return juce::isPositiveAndBelow (index, (int) N) ? juce::String (table[(size_t) index]) : juce::String();
    }
}

//==============================================================================
struct FilterThread::Sources
{
    InfoList unit = emptyList(), computer = emptyList(), store = emptyList();
    std::array<InfoList, numBanks> banks { emptyList(), emptyList(), emptyList(), emptyList() };
    InfoList favourites = emptyList();
    juce::StringArray unitNames, computerNames, storeNames;
    juce::StringArray storeCategories;
    juce::StringArray categories;
    bool unitReceived = false, computerReceived = false, storeReceived = false;
    std::array<bool, numBanks> banksReceived {};
};

struct FilterThread::Results
{
    InfoList merged = emptyList();
    juce::Array<CabinetInfo> mergedFavourites, filtered, filteredFavourites, favouritesList;
    juce::Array<juce::File> computerFiles;
};

namespace
{
    bool sameFavourite (const CabinetInfo& a, const CabinetInfo& b)
    {
        return a.name == b.name && a.type == b.type;
    }

    /** The favourite of the same name and kind; for user impulses the first with the same
        file (two empty files match), failing that the first of the same bank. */
    int findFavourite (const juce::Array<CabinetInfo>& favourites, const CabinetInfo& entry)
    {
        for (int i = 0; i < favourites.size(); ++i)
            if (sameFavourite (favourites.getReference (i), entry) && (entry.type != 2 || favourites.getReference (i).file == entry.file))
                return i;

        for (int i = 0; entry.type == 2 && i < favourites.size(); ++i)
            if (sameFavourite (favourites.getReference (i), entry) && favourites.getReference (i).bank == entry.bank)
                return i;

        return -1;
    }

    /** A favourite of the user's list for a merged entry: cabinets by name and kind; user
        impulses also by file (on the computer) or by bank (on the unit). */
    bool isFavourite (const juce::Array<CabinetInfo>& favourites, const CabinetInfo& entry)
    {
        for (const auto& favourite : favourites)
        {
            if (! sameFavourite (favourite, entry))
                continue;

            if (entry.type != 2)
                return true;

            if (entry.source == CabinetInfo::sourceComputer ? favourite.file == entry.file : favourite.bank == entry.bank)
                return true;
        }

        return false;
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
    stopThread (destructorTimeoutMs);
}

//==============================================================================
void FilterThread::setInstrumentFilter (int kind, bool on)
{
    if (juce::isPositiveAndBelow (kind, 3))
        instrumentFilters[kind] = on;
}

bool FilterThread::getInstrumentFilter (int kind) const
{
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

void FilterThread::rebuildCategories()
{
    // Caller holds dataLock, or the object is being built.
    auto next = std::make_shared<Sources> (*sources);
    juce::StringArray categories;

    for (const auto* sizeName : cabinetSizeNames)
        categories.add (sizeName);

    categories.add (listSeparator);

    for (const auto& category : next->storeCategories)
        if (! categories.contains (category))
            categories.add (category);

    categories.sort (true);
    next->categories = categories;
    sources = next;
}

bool FilterThread::setDeviceCabinets (const CabinetSlotRecord* records, int count)
{
    auto list = std::make_shared<juce::Array<CabinetInfo>>();
    juce::StringArray names;

    for (int i = 0; records != nullptr && i < count; ++i)
    {
        if (! records[i].isUsed())
            continue;

        list->add (CabinetInfo::fromCabinetSlot (records[i]));
        names.add (list->getLast().name);
    }

    sortCabinetInfos (*list, 0, list->size() - 1);

    if (! lockForHandOver ("FilterThread Err 01"))
        return false;

    {
        const HeldLock held { dataLock };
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
    if (! juce::isPositiveAndBelow (bank, numBanks))
        return false;

    auto list = std::make_shared<juce::Array<CabinetInfo>>();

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

    const HeldLock held { dataLock };
    auto next = std::make_shared<Sources> (*sources);
    next->banks[(size_t) bank] = std::move (list);
    next->banksReceived[(size_t) bank] = true;
    sources = next;
    return true;
}

bool FilterThread::setComputerCabinets (juce::Array<CabinetRecord> records)
{
    auto list = std::make_shared<juce::Array<CabinetInfo>>();
    juce::StringArray names;
    const auto defaultPicture = embeddedPicture ("cabimgdefault_png");
    list->ensureStorageAllocated (records.size());

    for (auto& record : records)
    {
        CabinetInfo info;
        info.sizeCode = record.size;
        info.sizeName = getCabinetSizeName (record.size);

        // A code outside the table has no size name: listed under the catch-all.
        if (info.sizeName.isEmpty())
            info.sizeName = listSeparator;

        info.type = record.instrument;
        info.name = record.name;
        info.text = record.description;
        info.text2 = record.recordingStudio;
        info.list1 = record.microphones;
        info.list2 = record.categories;
        info.flag = 1;
        info.file = record.file;
        info.picture = record.pictureC.isEmpty() ? defaultPicture : std::move (record.pictureC);
        names.add (info.name);
        list->add (std::move (info));
    }

    records.clear();
    sortCabinetInfos (*list, 0, list->size() - 1);

    if (! lockForHandOver ("FilterThread Err 02"))
        return false;

    const HeldLock held { dataLock };
    auto next = std::make_shared<Sources> (*sources);
    next->computer = std::move (list);
    next->computerNames = names;
    next->computerReceived = true;
    sources = next;
    return true;
}

bool FilterThread::setStoreCabinets (juce::Array<CabinetRecord> records)
{
    auto list = std::make_shared<juce::Array<CabinetInfo>>();
    juce::StringArray names, storeCategories;
    const auto defaultPicture = embeddedPicture ("cabimgdefault_png");
    list->ensureStorageAllocated (records.size());

    for (auto& record : records)
    {
        CabinetInfo info;
        info.sizeCode = record.size;
        info.sizeName = record.storeCategory;
        info.type = record.instrument;
        info.name = record.name;
        info.text = record.description;
        info.text2 = record.recordingStudio;
        info.list1 = record.microphones;
        info.list2 = record.categories;
        info.flag = 1;
        info.storeValue = record.storeValue;
        info.picture = record.pictureC.isEmpty() ? defaultPicture : std::move (record.pictureC);
        names.add (info.name);
        storeCategories.addIfNotAlreadyThere (info.sizeName);
        list->add (std::move (info));
    }

    records.clear();
    sortCabinetInfos (*list, 0, list->size() - 1);

    if (! lockForHandOver ("FilterThread Err 04"))
        return false;

    const HeldLock held { dataLock };
    auto next = std::make_shared<Sources> (*sources);
    next->store = std::move (list);
    next->storeNames = names;
    next->storeCategories = storeCategories;
    next->storeReceived = true;
    sources = next;
    rebuildCategories();
    return true;
}

void FilterThread::setFavouritesSource (const juce::Array<CabinetInfo>& favourites)
{
    auto list = std::make_shared<const juce::Array<CabinetInfo>> (favourites);
    const juce::ScopedLock sl (dataLock);
    auto next = std::make_shared<Sources> (*sources);
    next->favourites = std::move (list);
    sources = next;
}

juce::Array<CabinetInfo> FilterThread::getFavouritesSource() const
{
    InfoList list;

    {
        const juce::ScopedLock sl (dataLock);
        list = sources->favourites;
    }

    return *list;
}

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
        if (newMode == 1 && mode.load() == 0)
            return;

        // A listener asking from the pass's own thread: the pass runs once more.
        if (juce::Thread::getCurrentThread() == this)
        {
            mode = newMode;
            restartRequested = true;
            return;
        }

        stopThread (stopTimeoutMs);
    }

    state = running;
    mode = newMode;

    if (priority < 0)
        startThread();
    else
        startThread (priority >= 8 ? Priority::high : priority <= 2 ? Priority::low : Priority::normal);
}

void FilterThread::stopAndReset (bool keepSources)
{
    stopThread (stopTimeoutMs);
    state = idle;

    if (keepSources)
        return;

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

void FilterThread::clearLists()
{
    const juce::ScopedLock sl (dataLock);
    sources = std::make_shared<Sources>();
    rebuildCategories();
    results = std::make_unique<Results>();
    ++favouriteGeneration;
}

bool FilterThread::toggleFavourite (const CabinetInfo& entry)
{
    const juce::ScopedLock sl (dataLock);
    auto& favourites = results->mergedFavourites;
    const auto found = findFavourite (favourites, entry);
    const bool removed = found >= 0;

    // The user's list follows, so that a rebuild keeps the change.
    auto source = std::make_shared<juce::Array<CabinetInfo>> (*sources->favourites);

    if (removed)
    {
        favourites.remove (found);
        source->remove (findFavourite (*source, entry));
    }
    else
    {
        auto added = entry;
        added.flag2 = 1;
        favourites.add (added);
        source->add (added);
    }

    auto next = std::make_shared<Sources> (*sources);
    next->favourites = std::move (source);
    sources = next;
    ++favouriteGeneration;

    if (! juce::isPositiveAndBelow (entry.position, results->merged->size()))
    {
        debugLog ("FilterThread Err 05 Arg = %i", entry.position);
        return removed;
    }

    auto merged = std::make_shared<juce::Array<CabinetInfo>> (*results->merged);
    merged->getReference (entry.position).flag2 = removed ? 0 : 1;
    results->merged = std::move (merged);
    return removed;
}

//==============================================================================
#define FILTER_THREAD_RESULT(getter, field)               \
    juce::Array<CabinetInfo> FilterThread::getter() const \
    {                                                     \
        const juce::ScopedLock sl (dataLock);             \
        return results->field;                            \
    }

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
    const juce::ScopedLock sl (listenerLock);

    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void FilterThread::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

FilterThread::Listener* FilterThread::getListener (int index) const
{
    const juce::ScopedLock sl (listenerLock);
    return listeners[index];
}

bool FilterThread::hasListener (Listener* listener) const
{
    const juce::ScopedLock sl (listenerLock);
    return listeners.contains (listener);
}

//==============================================================================
bool FilterThread::matchesSearchText (const CabinetInfo& entry, const juce::String& text,
                                      const juce::StringArray& categories, int productType)
{
    if (text.isEmpty())
        return true;

    juce::StringArray words;
    const auto trimmed = text.trim();

    if (trimmed.isNotEmpty())
        words.addTokens (trimmed, " ", {});

    if (words.isEmpty())
        words.add (text);

    for (const auto& word : words)
    {
        if (word.isEmpty())
            continue;

        bool found = containsWord (entry.name, word)
                  || containsWord (tableName (instrumentCategoryNames, entry.type), word);

        if (! found && entry.flag != 0)
        {
            found = containsWord (categories[entry.sizeCode], word)
                 || containsWord (entry.text, word)
                 || containsWord (entry.text2, word);

            for (const auto& mic : entry.list1)
                found = found || containsWord (mic, word);

            for (const auto& category : entry.list2)
                found = found || containsWord (category, word);
        }
        else if (! found)
        {
            found = containsWord (tableName (presetLocationNames, entry.source), word)
                 || ((productType == 3 || productType == 4) && entry.source == CabinetInfo::sourceUnit
                     && containsWord (tableName (bankNames, entry.bank), word));
        }

        if (! found)
            return false;
    }

    return true;
}

//==============================================================================
struct FilterThread::Settings
{
    std::array<bool, 3> kinds {}, sources {};
    bool favouritesList = true;
    juce::String searchText;
    juce::File userImpulseFolder;
    int productType = 0;
};

void FilterThread::run()
{
    for (;;)
    {
        restartRequested = false;

        for (int attempt = 0; attempt < publishAttempts; ++attempt)
        {
            std::shared_ptr<const Sources> snapshot;
            InfoList previousMerged;
            juce::Array<CabinetInfo> mergedFavourites;
            Settings settings;
            int generation = 0;

            {
                const juce::ScopedLock sl (dataLock);
                snapshot = sources;
                previousMerged = results->merged;
                generation = favouriteGeneration;
                settings.searchText = searchText;
                settings.userImpulseFolder = userImpulseFolder;

                if (mode.load() != 0 && ! previousMerged->isEmpty())
                    mergedFavourites = results->mergedFavourites;
            }

            for (size_t i = 0; i < 3; ++i)
            {
                settings.kinds[i] = instrumentFilters[i].load();
                settings.sources[i] = sourceFilters[i].load();
            }

            settings.favouritesList = favouritesListFilter.load();

            if (auto* controller = MainTraitement::getInstance())
                settings.productType = controller->mProductType.load();

            Results next;
            const bool rebuild = mode.load() == 0 || previousMerged->isEmpty();

            if (rebuild)
            {
                auto merged = std::make_shared<juce::Array<CabinetInfo>>();
                buildList (*snapshot, settings.userImpulseFolder, *merged, next.mergedFavourites);
                next.merged = std::move (merged);
            }
            else
            {
                next.merged = previousMerged;
                next.mergedFavourites = std::move (mergedFavourites);
            }

            if (threadShouldExit())
                break;

            applyFilter (next, settings, snapshot->categories);

            if (threadShouldExit())
                break;

            const juce::ScopedLock sl (dataLock);

            // A favourite toggled meanwhile would be lost: the pass runs again on the new list.
            if (generation != favouriteGeneration && attempt + 1 < publishAttempts)
                continue;

            *results = std::move (next);
            break;
        }

        state = finished;

        if (threadShouldExit())
            return;

        for (int i = listeners.size(); --i >= 0;)
        {
            if (threadShouldExit())
                return;

            if (auto* listener = getListener (i))
                listener->filterThreadFinished (this);
        }

        if (! restartRequested.load() || threadShouldExit())
            return;

        state = running;
    }
}

//==============================================================================
void FilterThread::buildList (const Sources& source, const juce::File& folder,
                              juce::Array<CabinetInfo>& merged, juce::Array<CabinetInfo>& mergedFavourites)
{
    const NameIndex unitIndex (source.unitNames), computerIndex (source.computerNames), storeIndex (source.storeNames);
    const NameIndex categoryIndex (source.categories);
    const auto& favourites = *source.favourites;
    const int numCategories = source.categories.size();
    merged.ensureStorageAllocated (source.store->size() + source.computer->size() + source.unit->size());

    auto append = [&] (CabinetInfo entry, int category)
    {
        entry.sizeCode = category;
        entry.position = merged.size();
        entry.flag2 = isFavourite (favourites, entry) ? 1 : 0;

        if (entry.flag2 != 0)
            mergedFavourites.add (entry);

        merged.add (std::move (entry));
    };

    // Entries grouped by kind (guitar, bass) and category, each group in its list's order.
    auto buckets = [&] (const juce::Array<CabinetInfo>& list)
    {
        std::vector<std::vector<int>> grouped ((size_t) (2 * numCategories));

        for (int i = 0; i < list.size(); ++i)
        {
            const auto& entry = list.getReference (i);
            const auto category = categoryIndex.indexOf (entry.sizeName);

            if (category >= 0 && (entry.type == 0 || entry.type == 1))
                grouped[(size_t) (entry.type * numCategories + category)].push_back (i);
        }

        return grouped;
    };

    const auto storeGroups = buckets (*source.store);
    const auto computerGroups = buckets (*source.computer);
    const auto unitGroups = buckets (*source.unit);

    for (int group = 0; group < 2 * numCategories; ++group)
    {
        if (threadShouldExit())
            return;

        const auto category = group % numCategories;

        for (auto i : storeGroups[(size_t) group])
        {
            auto entry = source.store->getReference (i);
            const auto onUnit = unitIndex.indexOf (entry.name);
            entry.computerIndex = computerIndex.indexOf (entry.name);
            entry.source = onUnit >= 0 ? CabinetInfo::sourceUnit
                         : entry.computerIndex >= 0 ? CabinetInfo::sourceComputer : CabinetInfo::sourceOnline;
            entry.unitIndex = onUnit;
            append (std::move (entry), category);
        }

        for (auto i : computerGroups[(size_t) group])
        {
            auto entry = source.computer->getReference (i);

            if (storeIndex.indexOf (entry.name) >= 0)
                continue;

            const auto onUnit = unitIndex.indexOf (entry.name);
            entry.source = onUnit >= 0 ? CabinetInfo::sourceUnit : CabinetInfo::sourceComputer;
            entry.unitIndex = onUnit;
            entry.computerIndex = computerIndex.indexOf (entry.name);
            append (std::move (entry), category);
        }

        for (auto i : unitGroups[(size_t) group])
        {
            const auto& unitEntry = source.unit->getReference (i);

            if (computerIndex.indexOf (unitEntry.name) >= 0 || storeIndex.indexOf (unitEntry.name) >= 0)
                continue;

            CabinetInfo entry;
            entry.name = unitEntry.name;
            entry.type = unitEntry.type;
            entry.sizeName = unitEntry.sizeName;
            entry.flag = 1;
            entry.source = CabinetInfo::sourceUnit;
            entry.unitIndex = unitIndex.indexOf (unitEntry.name);
            entry.text = loginDescription;

            // Names from the unit become file names only when they are safe ones.
            if (NameRules::isUsableFileName (entry.name))
            {
                const auto thumbnail = CabinetPackage::getPictureFile (gCabinetFolder, entry.name, 'C');

                if (thumbnail.existsAsFile())
                    thumbnail.loadFileAsData (entry.picture);
            }

            if (entry.picture.isEmpty())
                entry.picture = embeddedPicture ("cabimgdefault_t_png");

            append (std::move (entry), category);
        }
    }

    for (int bank = 0; bank < numBanks; ++bank)
    {
        const auto& list = *source.banks[(size_t) bank];

        for (int i = 0; i < list.size(); ++i)
        {
            if (list.getReference (i).name.isEmpty())
                continue;

            auto entry = list.getReference (i);
            entry.type = 2;
            entry.bank = bank;
            entry.source = CabinetInfo::sourceUnit;
            entry.flag = 0;
            append (std::move (entry), -1);
        }
    }

    if (threadShouldExit() || folder == juce::File() || ! folder.isDirectory())
        return;

    juce::Array<juce::File> files;
    scanUserImpulses (folder, files);

    for (int i = 0; i < files.size() && ! threadShouldExit(); ++i)
    {
        CabinetInfo entry;
        entry.name = files.getReference (i).getFileName();
        entry.file = files.getReference (i);
        entry.unitIndex = i;
        entry.type = 2;
        entry.source = CabinetInfo::sourceComputer;
        entry.flag = 0;
        append (std::move (entry), -1);
    }
}

void FilterThread::applyFilter (Results& next, const Settings& settings, const juce::StringArray& categories)
{
    auto passesFilter = [&settings] (const CabinetInfo& entry, const juce::StringArray& categoryList)
    {
        return juce::isPositiveAndBelow (entry.source, 3) && settings.sources[(size_t) entry.source]
            && juce::isPositiveAndBelow (entry.type, 3) && settings.kinds[(size_t) entry.type]
            && matchesSearchText (entry, settings.searchText, categoryList, settings.productType);
    };

    for (const auto& entry : *next.merged)
    {
        if (threadShouldExit())
            return;

        if (! passesFilter (entry, categories))
            continue;

        next.filtered.add (entry);

        if (entry.flag2 != 0)
            next.filteredFavourites.add (entry);
        else if (entry.source == CabinetInfo::sourceComputer)
            next.computerFiles.add (entry.file);
    }

    if (! settings.favouritesList)
        return;

    for (const auto& favourite : next.mergedFavourites)
        if (passesFilter (favourite, categories))
            next.favouritesList.add (favourite);
}

//==============================================================================
void sortCabinetInfos (juce::Array<CabinetInfo>& array, int first, int last)
{
    first = juce::jmax (0, first);
    last = juce::jmin (last, array.size() - 1);

    if (first >= last)
        return;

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
        dying = std::move (globalFilterThread);
    }
}
