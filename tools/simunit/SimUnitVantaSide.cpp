// What a Vanta-family unit does on its own side: the chain it starts with, the
// levels it meters while it plays, and a preset slot loaded into its current parameters.

#include "SimUnitServer.h"

#include <cmath>
#include <iterator>

using ReportCodec::Report;

namespace
{
    constexpr int arcadeModeParameter = 34;
    constexpr int sourceSlotParameter = 39;
    constexpr int modifiedParameter = 40;
    enum StatusIndex { inputLevel = 0, outputLevel = 1, inputClip = 2, outputClip = 3 };
    constexpr double levelFullScale = 255.0;
}

void SimUnitModel::applyVantaStartValues()
{
    // Parameters 0..40 by number; the set-up values above them keep the model's pattern.
    constexpr int startValues[] = {
        1, 4, 10, 64, 64, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 20,
        20, 20, 20, 20, 95, 0, 0, 64, 0, 0, 22, 22, 20, 95, 0, 95, 0, 0, 0, 0, 0
    };

    for (size_t n = 0; n < std::size (startValues); ++n)
        parameters[n] = startValues[n];
}

void SimUnitModel::loadPresetSlot (int slot, std::vector<Report>& out)
{
    if (slot < 0 || slot >= numPresetSlots())
        return;

    const auto& block = presetBlocks[(size_t) slot];

    for (int k = 0; k < ReportCodec::vantaBlockLength; ++k)
        parameters[(size_t) k] = block[(size_t) k];

    // The slot's arcade flag is the preset's mode: the block and the name list agree.
    parameters[arcadeModeParameter] = presetArcade[(size_t) slot] ? 1 : 0;
    parameters[sourceSlotParameter] = slot;
    parameters[modifiedParameter] = 0;

    for (int number : { sourceSlotParameter, modifiedParameter })
    {
        Report r {};
        ReportCodec::encodeUnitParameter (r, number, parameters[(size_t) number]);
        emit (out, r);
    }

    for (int k = 0; k < ReportCodec::vantaBlockLength; ++k)
    {
        Report r {};
        ReportCodec::encodeUnitParameter (r, k, parameters[(size_t) k]);
        emit (out, r);
    }
}

Report SimUnitModel::vantaMeterReport (int phase) const
{
    // dB below full scale: input and output swing between -4 and -30 dB, each at its own pace.
    auto level = [] (double db) { return (int) std::lround (levelFullScale * std::pow (10.0, db / 20.0)); };
    const auto input = level (-17.0 + 13.0 * std::sin (phase * 0.23));
    const auto output = level (-17.0 + 13.0 * std::sin (phase * 0.31 + 1.0));
    return levelReport (input, output, false, false);
}

Report SimUnitModel::levelReport (int input, int output, bool inClip, bool outClip) const
{
    int values[ReportCodec::numStatusValues] {};
    values[inputLevel] = input;
    values[outputLevel] = output;
    values[inputClip] = inClip ? 1 : 0;
    values[outputClip] = outClip ? 1 : 0;
    Report r {};
    ReportCodec::encodeStatus (r, family(), values);
    return r;
}

void SimUnitServer::reportLevels (int input, int output, bool inputClip, bool outputClip)
{
    const std::lock_guard<std::mutex> guard (lock);
    ++model.unacknowledged;
    broadcast ({ model.levelReport (input, output, inputClip, outputClip) });
}
