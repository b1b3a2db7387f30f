#include "SimUnitModel.h"
#include "SimUnitServer.h"

using ReportCodec::Report;

namespace
{
    // Where the KR-404 family's meters sit among the status values.
    constexpr int firstLevelIndex = 0;
    constexpr int levelStep = 2;
    constexpr int firstLedIndex = 8;
}

Report SimUnitModel::krLevelReport() const
{
    int values[ReportCodec::numStatusValues] {};

    for (int i = 0; i < 4; ++i)
    {
        values[firstLevelIndex + levelStep * i] = krLevels[(size_t) i] & 0xff;
        values[firstLedIndex + i] = krFirstLeds[(size_t) i] ? 1 : 0;
    }

    Report r {};
    ReportCodec::encodeStatus (r, family(), values);
    return r;
}

void SimUnitServer::reportKRLevels (std::array<int, 4> levels, std::array<bool, 4> firstLeds)
{
    const std::lock_guard<std::mutex> guard (lock);
    model.krLevels = levels;
    model.krFirstLeds = firstLeds;
    ++model.unacknowledged;
    broadcast ({ model.krLevelReport() });
}
