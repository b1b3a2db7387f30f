#pragma once

#include "support/TestTimeScale.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <thread>

#include <juce_core/juce_core.h>

/** Runs a step on a thread of its own and returns what it returns. A step still running after
    the bound (minutes: no measure of speed) ends the test program with the step named, rather
    than the whole run at its time-out. */
template <typename Result>
Result withinBound (const std::string& label, const std::function<Result()>& step)
{
    const auto bound = std::chrono::seconds (120 * TestTimeScale::slowdown);
    std::packaged_task<Result()> task (step);
    auto result = task.get_future();
    std::thread worker (std::move (task));

    if (result.wait_for (bound) != std::future_status::ready)
    {
        std::fprintf (stderr, "%s: still running after %lld s\n", label.c_str(), (long long) bound.count());
        std::fflush (stderr);
        std::abort();
    }

    worker.join();
    return result.get();
}

/** Every path below a folder, hidden ones too, to show that a step wrote nowhere else. */
inline std::set<juce::String> pathsBelow (const juce::File& folder)
{
    std::set<juce::String> paths;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        paths.insert (entry.getFile().getFullPathName());

    return paths;
}
