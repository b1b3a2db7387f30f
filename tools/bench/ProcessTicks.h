#pragma once

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

/** CPU ticks (user + system) of this process's threads whose name the filter accepts. */
inline long threadTicks (const std::function<bool (const std::string&)>& counts)
{
    long total = 0;
    DIR* dir = opendir ("/proc/self/task");

    if (dir == nullptr)
        return 0;

    while (auto* entry = readdir (dir))
    {
        if (entry->d_name[0] == '.')
            continue;

        const std::string base = std::string ("/proc/self/task/") + entry->d_name;
        std::string name;
        std::getline (std::ifstream (base + "/comm"), name);

        if (! counts (name))
            continue;

        std::string stat;
        std::getline (std::ifstream (base + "/stat"), stat);
        const auto close = stat.rfind (')');

        if (close == std::string::npos)
            continue;

        std::vector<std::string> fields;
        std::string field;

        for (size_t i = close + 2; i <= stat.size(); ++i)
        {
            if (i == stat.size() || stat[i] == ' ')
            {
                fields.push_back (field);
                field.clear();
            }
            else
            {
                field += stat[i];
            }
        }

        // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
        if (fields.size() > 12)
            total += std::atol (fields[11].c_str()) + std::atol (fields[12].c_str());
    }

    closedir (dir);
    return total;
}

/** CPU ticks of every thread of this process except the simulated unit's. */
inline long programTicks()
{
    return threadTicks ([] (const std::string& name) { return name != "simunit"; });
}
