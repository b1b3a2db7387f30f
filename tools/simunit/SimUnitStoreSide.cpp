/*
 * Reports the KR-404 family's meters and undoes parameter changes made in store mode. Meter values
 * pass from the server into the model under the lock, and the report is built from them there.
 * followStoreMode works from a snapshot taken on entering the mode.
 */
#include "SimUnitModel.h"
#include "SimUnitServer.h"

using ReportCodec::Report;

namespace
{
    // Where the KR-404 family's meters sit among the status values.
    constexpr int firstLevelIndex = 0;
    // Levels land at indexes 0, 2, 4 and 6, the LEDs at 8 to 11.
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

void SimUnitModel::followStoreMode (int mode, std::vector<Report>& out)
{
    if (family() != ReportCodec::Family::kr404)
        return;

    const auto numInstanceParameters = (size_t) (2 * ReportCodec::krParametersPerInstance);

    if (mode != 0)
    {
        // Only the step out of mode 0 takes the snapshot, so storeMode must still hold the
        // previous mode here.
        if (storeMode == 0)
            storeEntryParameters.assign (parameters.begin(), parameters.begin() + (std::ptrdiff_t) numInstanceParameters);

        return;
    }

    // The store's auditions and mini editor leave no trace: each changed value goes back and is reported.
    for (size_t number = 0; number < storeEntryParameters.size(); ++number)
    {
        if (parameters[number] == storeEntryParameters[number])
            continue;

        parameters[number] = storeEntryParameters[number];
        Report r {};
        ReportCodec::encodeUnitParameter (r, (int) number, parameters[number]);
        emit (out, r);
    }

    // An empty snapshot makes a repeated mode 0 do nothing.
    storeEntryParameters.clear();
}
