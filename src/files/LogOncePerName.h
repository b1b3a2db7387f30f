#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_set>

/** Decides which skipped names earn a log line: each name once, for the first maxNames
    names, then one line saying the rest go quietly. A folder of thousands of odd entries,
    or a timer that meets the same one again and again, cannot fill the log. Thread-safe. */
class LogOncePerName
{
public:
    enum class Line { none, name, quietFromNowOn };

    explicit LogOncePerName (size_t maxNamesToLog) : maxNames (maxNamesToLog) {}

    Line lineFor (const std::string& name)
    {
        const auto key = std::hash<std::string>() (name);
        const std::lock_guard<std::mutex> lock (guard);

        if (names.count (key) != 0)
            return Line::none;

        if (names.size() < maxNames)
        {
            names.insert (key);
            return Line::name;
        }

        if (quietNoted)
            return Line::none;

        quietNoted = true;
        return Line::quietFromNowOn;
    }

private:
    const size_t maxNames;
    std::mutex guard;
    std::unordered_set<size_t> names;
    bool quietNoted = false;
};
