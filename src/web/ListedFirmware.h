#pragma once

#include "device/FirmwarePackages.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>
#include <optional>

/** The firmware files of the "Binaries" folder held against the update service's lists: a
    file there that a list of this run named (where its download lands) is that firmware only
    while it has the size and the two sums the list gave. A file no list named is taken as it is. */
namespace ListedFirmware
{
    /** Whether the file is a regular file of that size (above 0, at most
        FirmwarePackages::maxFileSize) with those two sums. Nothing
        else is opened; a file is read at most once for each state it is in (its identity, size
        and change times) once those times are older than the read by more than their step, and
        never past that size. */
    bool isWhole (const juce::File& file, juce::int64 size, int sum1, int sum2);

    /** False when a list of this run named the file and the file is not what it named. */
    bool fits (const juce::File& file);

    /** The same for the file's bytes, already read: what is sent is what was held against the list. */
    bool bytesFit (const juce::File& file, const juce::MemoryBlock& bytes);

    /** The package the update screen would send to a unit of that model but for the lists: the
        newest of the folder, when a list of this run names a file of it with other bytes (it is
        then never sent, and its download is what the user is offered). Nothing otherwise. */
    std::optional<FirmwarePackages::UpdatePackage> findPackageNotAsListed (const juce::File& folder, int productType);

    /** What a user is told of such a package. */
    inline constexpr const char* notAsListedText = "The firmware file differs from the update service's.";

    /** How far apart file times can be told: the kernel stamps them from a clock that moves
        once a tick (every 4 ms at 250 Hz, 10 ms at 100 Hz), and some file systems keep only
        whole seconds (FAT two). Two seconds covers all of these, and costs only that a file
        just downloaded or copied is read on each check until it has kept still that long. */
    inline constexpr std::chrono::nanoseconds defaultFileTimeStep = std::chrono::seconds (2);

    /** A file whose modification or change time is not older than a read's start by more than
        this step may be written again within the same step, every time unmoved: that read
        answers for itself only, and the file is read again the next time it is asked about. */
    void setFileTimeStep (std::chrono::nanoseconds step);

    /** The wall clock a read's start is taken from, counted as file times are (since 1970):
        the system's unless set, and again once set empty. Tests forge it. */
    void setClock (std::function<std::chrono::nanoseconds()> now);
}
