#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

/** Where a test plugs its simulated units: sockets of the test's folder, all published before
    the program starts. Plugging a unit later starts its server on the next of them, so the
    variable the program's USB thread reads never changes under it; a path with no server is
    a unit not plugged. */
namespace UnitSockets
{
    constexpr int maxUnits = 8;

    inline juce::File path (const juce::File& folder, int index)
    {
        return folder.getChildFile ("unit" + juce::String (index) + ".sock");
    }

    inline void publish (const juce::File& folder)
    {
        juce::StringArray paths;

        for (int i = 0; i < maxUnits; ++i)
            paths.add (path (folder, i).getFullPathName());

        ::setenv ("CORVANE_HID_SOCKET", paths.joinIntoString (":").toRawUTF8(), 1);
    }
}
