#include "resources/EmbeddedResources.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

// The factory presets, a data library of the core (written at build time).
extern const EmbeddedResourceEntry factoryPresetResources[];
extern const int factoryPresetResourcesCount;

namespace
{
    struct HashedName
    {
        unsigned int hash;
        int index;
    };

    /** The hashes of all resource names, sorted, so that a lookup is one binary search. */
    const std::vector<HashedName>& sortedHashes()
    {
        static const std::vector<HashedName> hashes = []
        {
            std::vector<HashedName> h;
            h.reserve ((size_t) resourceNamesCount);

            for (int i = 0; i < resourceNamesCount; ++i)
                h.push_back ({ embeddedResourceHash (resourceNames[i]), i });

            std::sort (h.begin(), h.end(), [] (auto& a, auto& b) { return a.hash < b.hash; });
            return h;
        }();

        return hashes;
    }

    int indexOfHash (unsigned int hash)
    {
        const auto& hashes = sortedHashes();
        auto found = std::lower_bound (hashes.begin(), hashes.end(), hash,
                                       [] (const HashedName& h, unsigned int value) { return h.hash < value; });

        return (found != hashes.end() && found->hash == hash) ? found->index : -1;
    }

    int indexOfName (const char* name)
    {
        int index = indexOfHash (embeddedResourceHash (name));
        return (index >= 0 && std::strcmp (resourceNames[index], name) == 0) ? index : -1;
    }

    /** The entry of each resource index, filled as the data libraries register. Atomic so
        that a library registering late never races with a lookup on another thread. */
    struct Slots
    {
        Slots() : entries ((size_t) resourceNamesCount)
        {
            fill (factoryPresetResources, factoryPresetResourcesCount);
        }

        void fill (const EmbeddedResourceEntry* table, int count)
        {
            for (int i = 0; i < count; ++i)
                if (table[i].name != nullptr)
                    if (int index = indexOfName (table[i].name); index >= 0)
                        entries[(size_t) index].store (&table[i], std::memory_order_release);
        }

        std::vector<std::atomic<const EmbeddedResourceEntry*>> entries;
    };

    Slots& slots()
    {
        static Slots s;
        return s;
    }
}

unsigned int embeddedResourceHash (const char* name)
{
    unsigned int hash = 0;

    if (name != nullptr)
        while (*name != 0)
            hash = 31u * hash + (unsigned int) (signed char) *name++;

    return hash;
}

void registerEmbeddedResources (const EmbeddedResourceEntry* entries, int count)
{
    slots().fill (entries, count);
}

const char* findEmbeddedResource (const char* name, int& sizeInBytes)
{
    sizeInBytes = 0;

    if (name == nullptr || *name == 0)
        return nullptr;

    // Names are compared by their hash alone: the resource names' hashes are all different.
    int index = indexOfHash (embeddedResourceHash (name));

    if (index < 0)
        return nullptr;

    auto* entry = slots().entries[(size_t) index].load (std::memory_order_acquire);

    if (entry == nullptr)
        return nullptr;

    sizeInBytes = entry->size;
    return entry->data;
}

juce::MemoryBlock getEmbeddedResourceBytes (const char* name)
{
    int size = 0;

    if (const auto* data = findEmbeddedResource (name, size))
        return { data, (size_t) size };

    return {};
}
