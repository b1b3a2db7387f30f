#include "SimUnitModel.h"

#include <utility>

namespace
{
    using Setting = std::pair<int, int>; // parameter number, value

    // Global settings a unit of each model leaves the factory with; every value is one its
    // own setup lists offer.
    constexpr Setting vantaSettings[] = { { 45, 0 }, { 46, 1 }, { 47, 1 }, { 48, 16 }, { 49, 1 } };
    constexpr Setting dxrSettings[] = { { 41, 1 }, { 42, 3 }, { 43, 2 }, { 44, 8 },
                                        { 46, 1 }, { 47, 0 }, { 48, 0 } };

    // KR-404 family: input, sync, output rate, MIDI channel, CC, PC, brightness, fan,
    // S.G.A., load compensation, latency, input gain mode, loadbox, output routing.
    constexpr Setting kr404Settings[] = { { 78, 0 }, { 79, 0 }, { 80, 1 }, { 81, 16 }, { 82, 1 }, { 83, 1 },
                                          { 84, 80 }, { 85, 1 }, { 86, 0 }, { 87, 0 }, { 89, 0 }, { 90, 0 },
                                          { 91, 0 }, { 92, 0 } };
    // The Orrel has no plain "Amp" input value 0 and no automatic fan.
    constexpr Setting orrelSettings[] = { { 78, 1 }, { 79, 0 }, { 80, 1 }, { 81, 16 }, { 82, 1 }, { 83, 1 },
                                          { 84, 80 }, { 85, 2 }, { 86, 0 }, { 87, 0 }, { 89, 0 }, { 90, 0 },
                                          { 91, 0 }, { 92, 0 } };

    template <size_t N>
    std::vector<Setting> toVector (const Setting (&settings)[N])
    {
        return { std::begin (settings), std::end (settings) };
    }
}

std::vector<std::pair<int, int>> SimUnitModel::factorySetup() const
{
    switch (getSettings().model)
    {
        case Model::vanta: return toVector (vantaSettings);
        case Model::dxr:   return toVector (dxrSettings);
        case Model::kr404: return toVector (kr404Settings);
        case Model::orrel: return toVector (orrelSettings);
    }

    return {};
}

void SimUnitModel::applyFactorySetup()
{
    for (const auto& [number, value] : factorySetup())
        parameters[(size_t) number] = value;
}

void SimUnitModel::sendSetupParameters (std::vector<ReportCodec::Report>& out)
{
    // The KR-404 family's current-parameter blocks stop below the setup numbers, so the unit
    // reports its setup one parameter at a time.
    for (const auto& setting : factorySetup())
    {
        ReportCodec::Report r {};
        ReportCodec::encodeUnitParameter (r, setting.first, parameters[(size_t) setting.first]);
        emit (out, r);
    }
}
