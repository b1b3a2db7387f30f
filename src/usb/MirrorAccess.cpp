#include "usb/MirrorAccess.h"

#include <algorithm>
#include <array>
#include <atomic>

// Stand-in until the parameter mirror lands: values only, with the widest clamp.
namespace
{
    constexpr int numEntries = 256;
    constexpr int widestMaximum = 127;

    std::array<std::atomic<int>, numEntries> values {};
    std::array<std::atomic<int>, numEntries> statusValues {};
    std::array<std::atomic<int>, numEntries> blockValues {};
    std::array<std::atomic<int>, 129> arcadeFlags {};
    std::atomic<int> parametersChanged { 0 }, namesChanged { 0 }, parameterReceived { 0 };

    bool inRange (int index) { return index >= 0 && index < numEntries; }
}

namespace MirrorAccess
{
    int value (int index) { return inRange (index) ? values[(size_t) index].load() : -1; }

    int storeFromDevice (int index, int v)
    {
        const int clamped = std::clamp (v, 0, widestMaximum);

        if (inRange (index))
            values[(size_t) index] = clamped;

        return clamped;
    }

    void storePresetBlockValue (int index, int v)
    {
        if (inRange (index))
            blockValues[(size_t) index] = v;
    }

    void storeStatusValue (int index, int v)
    {
        if (inRange (index))
            statusValues[(size_t) index] = v;
    }

    void linkOpenFill()
    {
        for (int i = 0; i < numEntries; ++i)
        {
            storeFromDevice (i, -1);
            storeStatusValue (i, -1);
        }
    }

    void markParametersChanged() { parametersChanged = 1; }
    void markNamesChanged() { namesChanged = 1; }
    void markParameterReceived() { parameterReceived = 1; }

    void setPresetArcadeFlag (int slot, bool arcade)
    {
        if (slot >= 0 && slot < (int) arcadeFlags.size())
            arcadeFlags[(size_t) slot] = arcade ? 1 : 0;
    }
}
