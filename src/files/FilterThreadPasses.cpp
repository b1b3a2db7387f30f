/*
 * Runs the list builder's passes on its worker thread. A pass copies the source pointers, settings
 * and generation counters under dataLock, works without the lock, then takes it again to publish.
 * A rebuild joins store, computer and unit cabinets into one merged list and appends the unit's
 * impulse banks and the impulse files of the user's folder; a filter pass reuses the merged list
 * already published. The visible lists are then derived from the merged one. The counters show at
 * publishing time whether the input changed meanwhile, and listeners are called after the lock is
 * released.
 */
#include "files/FilterThread.h"

#include "device/MainTraitement.h"
#include "device/NameTables.h"
#include "files/CabinetPackage.h"
#include "files/FilterThreadData.h"
#include "files/FolderListing.h"
#include "files/NameRules.h"
#include "files/RegularFile.h"

#include <unordered_map>

using namespace FilterThreadData;

namespace
{
    // Bounds the reruns of one pass, so that a steady stream of hand-overs or favourite toggles
    // cannot keep it from ending.
    constexpr int publishAttempts = 3;
    constexpr const char* loginDescription =
        "You must be logged to a Veldmark Account to get Veldmark cabinet descriptions.";

    // Hashes the names once per rebuild, so that the many lookups while merging need no linear
    // search. Names must agree exactly, letter case included; an unknown name gives -1.
    struct NameIndex
    {
        explicit NameIndex (const juce::StringArray& names)
        {
            // Walking backwards lets the lowest index overwrite later ones: for the names A, B, A
            // the entry for A is first 2 and ends as 0.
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

    // The folder scan is a free function without access to the FilterThread, so it asks whichever
    // JUCE thread it runs on. On a thread JUCE did not start there is nothing to ask and the scan
    // goes on.
    bool isStopping()
    {
        auto* thread = juce::Thread::getCurrentThread();
        return thread != nullptr && thread->threadShouldExit();
    }

    bool isUserImpulseFile (const juce::String& fileName)
    {
        const auto name = fileName.toLowerCase();
        return name.endsWith ("kur") || name.endsWith (".wav") || name.endsWith (".aif") || name.endsWith (".aiff");
    }

    /** Depth first, each folder's entries sorted ignoring case, so the running numbers stay
        the same from one scan to the next. Linked folders are not followed (no loops). */
    void scanUserImpulses (const juce::File& folder, juce::Array<juce::File>& found)
    {
        struct Entry
        {
            juce::File file;
            juce::String name;
            bool isFolder;
        };

        std::vector<Entry> entries;

        for (auto& entry : FolderListing::list (folder, juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        {
            // The name must be taken before the file is moved into the entry. Keeping it also
            // spares the sort from extracting it at each comparison.
            auto name = entry.file.getFileName();
            entries.push_back ({ std::move (entry.file), std::move (name), entry.isFolder });
        }

        std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
        {
            return a.name.compareIgnoreCase (b.name) < 0;
        });

        for (const auto& entry : entries)
        {
            // A stop leaves the files found so far in the array; run() checks for the stop after
            // the rebuild and drops the partial result.
            if (isStopping())
                return;

            if (entry.isFolder)
            {
                if (! entry.file.isSymbolicLink())
                    scanUserImpulses (entry.file, found);
            }
            else if (isUserImpulseFile (entry.name))
            {
                found.add (entry.file);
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
        // An index outside the table gives an empty text, in which no non-empty search word is
        // found, so an unknown kind, source or bank simply does not match.
        return juce::isPositiveAndBelow (index, (int) N) ? juce::String (table[(size_t) index]) : juce::String();
    }
}

//==============================================================================
juce::StringArray FilterThread::splitSearchText (const juce::String& text)
{
    juce::StringArray words;

    if (text.isEmpty())
        return words;

    const auto trimmed = text.trim();

    // Two spaces in a row give an empty word, which matches everything.
    if (trimmed.isNotEmpty())
        words.addTokens (trimmed, " ", {});

    // Reached when the text holds nothing but white space: the text itself becomes the single
    // word, so two spaces look for two spaces in a row.
    if (words.isEmpty())
        words.add (text);

    return words;
}

bool FilterThread::matchesSearchWord (const CabinetInfo& entry, const juce::String& word,
                                      const juce::StringArray& categories, int productType)
{
    if (word.isEmpty() || containsWord (entry.name, word)
        || containsWord (tableName (instrumentCategoryNames, entry.type), word))
        return true;

    // Entries with this flag set are searched by category, descriptions, and the texts of list1
    // and list2. Impulses get 0 in buildList and are searched by place instead, as their category
    // is -1.
    if (entry.flag != 0)
    {
        if (containsWord (categories[entry.sizeCode], word) || containsWord (entry.text, word)
            || containsWord (entry.text2, word))
            return true;

        for (const auto& mic : entry.list1)
            if (containsWord (mic, word))
                return true;

        for (const auto& category : entry.list2)
            if (containsWord (category, word))
                return true;

        return false;
    }

    // The bank name counts for product types 3 and 4 alone, and just for entries on the unit,
    // since a file on the computer has no bank.
    return containsWord (tableName (presetLocationNames, entry.source), word)
        || ((productType == 3 || productType == 4) && entry.source == CabinetInfo::sourceUnit
            && containsWord (tableName (bankNames, entry.bank), word));
}

bool FilterThread::matchesSearchText (const CabinetInfo& entry, const juce::String& text,
                                      const juce::StringArray& categories, int productType)
{
    // All words must match, but each may do so in a different text of the entry. An empty search
    // gives no words and so accepts the entry.
    for (const auto& word : splitSearchText (text))
        if (! matchesSearchWord (entry, word, categories, productType))
            return false;

    return true;
}

//==============================================================================
void FilterThread::run()
{
    for (;;)
    {
        // Cleared before the sources are read: a request arriving later in the pass stays set and
        // is seen after the listeners have been called.
        restartRequested = false;

        for (int attempt = 0; attempt < publishAttempts; ++attempt)
        {
            std::shared_ptr<const Sources> snapshot;
            InfoList previousMerged;
            juce::Array<CabinetInfo> mergedFavourites;
            Settings settings;
            int generation = 0, input = 0;

            {
                const juce::ScopedLock sl (dataLock);
                // Copying the shared pointer keeps the lock short and the lists alive: a hand-over
                // replaces the snapshot and leaves this one untouched.
                snapshot = sources;
                previousMerged = results->merged;
                generation = favouriteGeneration;
                input = inputGeneration;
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
            // A filter pass needs a merged list to work on; while that is still empty, mode 1
            // rebuilds as mode 0 does.
            const bool rebuild = mode.load() == 0 || previousMerged->isEmpty();

            if (rebuild)
            {
                auto merged = std::make_shared<juce::Array<CabinetInfo>>();
                buildList (*snapshot, settings.userImpulseFolder, *merged, next.mergedFavourites);
                next.merged = std::move (merged);
            }
            else
            {
                // The list is shared, not copied. That is sound because published merged lists are
                // held as const.
                next.merged = previousMerged;
                next.mergedFavourites = std::move (mergedFavourites);
            }

            // Leaving here keeps the earlier results in place, as nothing of this pass has been
            // published.
            if (threadShouldExit())
                break;

            applyFilter (next, settings, snapshot->categories);

            if (threadShouldExit())
                break;

            // Must stay declared before the lock: locals are destroyed in reverse order, so the
            // lock is released first and freeing the old lists does not hold up other threads.
            Results retiredResults; // freed after the lock
            const juce::ScopedLock sl (dataLock);

            // A merged list handed over meanwhile is newer than this pass's: the pass runs
            // again on it, and never publishes over it.
            if (input != inputGeneration)
            {
                // The continue releases the lock and takes a new snapshot. On the last attempt the
                // pass gives up instead and leaves the newer input in the results.
                if (attempt + 1 < publishAttempts)
                    continue;

                break;
            }

            // A favourite toggled meanwhile would be lost: the pass runs again on the new list.
            if (generation != favouriteGeneration && attempt + 1 < publishAttempts)
                continue;

            retiredResults = std::move (*results);
            *results = std::move (next);
            break;
        }

        // Set before the listeners are called, so that one asking for the state in its callback
        // sees the finished pass. A stopped pass ends in this state too, but calls no listener.
        state = finished;

        if (threadShouldExit())
            return;

        // The last registered first; a stop request ends the round.
        listeners.callEach (true, [this] (Listener& l) { l.filterThreadFinished (this); },
                            [this] { return threadShouldExit(); });

        // A raised flag runs another pass on the same thread; without one the thread ends here.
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

    // Source, kind, bank and file must be set before this is called, because the favourite test
    // reads them. The position is the entry's index in the merged list, and it is set before the
    // favourite's copy is made so that both carry the same one.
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
        // One group per kind and category, numbered kind times the category count plus category.
        // With 5 categories, a bass cabinet (1) of category 2 lands in group 7, and 7 % 5 gives
        // the category back. Entries of another kind or an unknown category are left out.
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

    // Guitar groups come before bass groups, in category order; within a group the store's entries
    // come first, then the computer's, then the unit's.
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
            // The nearest place wins: a store cabinet that is also on the unit counts as the
            // unit's, and as online when neither the unit nor the computer has it. The source
            // filter works on this value.
            entry.source = onUnit >= 0 ? CabinetInfo::sourceUnit
                         : entry.computerIndex >= 0 ? CabinetInfo::sourceComputer : CabinetInfo::sourceOnline;
            entry.unitIndex = onUnit;
            append (std::move (entry), category);
        }

        for (auto i : computerGroups[(size_t) group])
        {
            auto entry = source.computer->getReference (i);

            // The store's entry stands for this cabinet and already carries its computer index, so
            // adding it here would list it twice.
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

            // The unit supplies name, kind and category here, so the description is a fixed text
            // and the picture comes from the cabinet folder where one exists.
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
                    RegularFile::read (thumbnail, entry.picture, CabinetPackage::maxUnpackedSize);
            }

            // Covers an unusable name, a missing picture file and a read that yielded nothing.
            if (entry.picture.isEmpty())
                entry.picture = getEmbeddedResourceBytes ("cabimgdefault_t_png");

            append (std::move (entry), category);
        }
    }

    for (int bank = 0; bank < numBanks; ++bank)
    {
        const auto& list = *source.banks[(size_t) bank];

        for (int i = 0; i < list.size(); ++i)
        {
            // Empty slots are skipped, so an entry's place in the merged list does not tell its
            // slot.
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
        // For impulses on the computer this is the running number of the scan, not a slot of the
        // unit; it relies on the sorted order scanUserImpulses keeps.
        entry.unitIndex = i;
        entry.type = 2;
        entry.source = CabinetInfo::sourceComputer;
        entry.flag = 0;
        append (std::move (entry), -1);
    }
}

void FilterThread::applyFilter (Results& next, const Settings& settings, const juce::StringArray& categories)
{
    // Split once for the whole pass; the entries are then tested word by word instead of through
    // matchesSearchText, which would split the text again for each.
    const auto words = splitSearchText (settings.searchText);

    auto passesFilter = [&settings, &words] (const CabinetInfo& entry, const juce::StringArray& categoryList)
    {
        // The range checks come before the array accesses: a source or kind outside 0 to 2 is
        // rejected instead of reading past the switches.
        if (! (juce::isPositiveAndBelow (entry.source, 3) && settings.sources[(size_t) entry.source]
               && juce::isPositiveAndBelow (entry.type, 3) && settings.kinds[(size_t) entry.type]))
            return false;

        for (const auto& word : words)
            if (! matchesSearchWord (entry, word, categoryList, settings.productType))
                return false;

        return true;
    };

    for (const auto& entry : *next.merged)
    {
        if (threadShouldExit())
            return;

        if (! passesFilter (entry, categories))
            continue;

        next.filtered.add (entry);

        // The file of a favourite is not added to computerFiles, so that list does not run
        // parallel to the filtered one.
        if (entry.flag2 != 0)
            next.filteredFavourites.add (entry);
        else if (entry.source == CabinetInfo::sourceComputer)
            next.computerFiles.add (entry.file);
    }

    // With the switch off, the favourites list is published empty, while filteredFavourites is
    // still filled above.
    if (! settings.favouritesList)
        return;

    for (const auto& favourite : next.mergedFavourites)
        if (passesFilter (favourite, categories))
            next.favouritesList.add (favourite);
}
