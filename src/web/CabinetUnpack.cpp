/*
 * Passes a package to whichever unpacker is installed, guarded by one lock, and fails when there
 * is none.
 */
#include "web/CabinetUnpack.h"

#include "device/Log.h"

namespace CabinetUnpack
{
    namespace
    {
        juce::CriticalSection lock;
        Unpacker current;
    }

    void setUnpacker (Unpacker unpacker)
    {
        const juce::ScopedLock sl (lock);
        current = std::move (unpacker);
    }

    bool unpack (const juce::File& package, bool informationOnly)
    {
        Unpacker unpacker;

        {
            const juce::ScopedLock sl (lock);
            // Copied so the call runs outside the lock: a long unpacking does not hold up
            // setUnpacker().
            unpacker = current;
        }

        if (unpacker == nullptr)
        {
            debugLog ("No cabinet package reader for %s", package.getFileName().toRawUTF8());
            return false;
        }

        return unpacker (package, informationOnly);
    }
}
