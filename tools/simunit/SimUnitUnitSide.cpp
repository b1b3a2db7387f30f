// What the unit does on its own: a knob turned on its panel, meters that move,
// and the cabinets' descriptions it keeps in its slot records.
#include "SimUnitServer.h"
#include "SimUnitUnitSide.h"

#include "device/NameTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // These offsets are one higher than those fullImage uses in StandInStore.cpp for the same
    // fields (60, 62, 75 and 83).
    constexpr int sizeCodeOffset = 61;
    constexpr int bassFlagOffset = 63;
    constexpr uint8_t guitarCabinet = 0;
    constexpr uint8_t bassCabinet = 1;
    constexpr int microphoneKindOffset = 76;
    constexpr int microphoneNameOffset = 84;
    constexpr int microphoneNameLength = 12;

    const char* const microphoneNames[] = { "Cond 87", "Dyn 57", "Ribbon 121", "Dyn 421",
                                            "Cond 414", "Ribbon 160", "Dyn 7B", "Room Pair" };
    const uint8_t microphoneKinds[] = { 0, 1, 2, 1, 0, 2, 1, 3 };
}

void describeCabinet (std::array<uint8_t, 217>& record, int slot)
{
    // Slots 2, 5, 8 and so on become bass cabinets.
    record[bassFlagOffset] = (uint8_t) (slot % 3 == 2 ? 1 : 0);

    for (int k = 0; k < 8; ++k)
    {
        record[(size_t) (microphoneKindOffset + k)] = microphoneKinds[k];
        const auto* name = microphoneNames[k];
        // No terminator is written, and a short name leaves the rest of its 12 bytes as the caller
        // had them: "Cond 87" sets 7 and leaves 5. The limit keeps a longer name out of the next
        // microphone's field.
        std::memcpy (record.data() + microphoneNameOffset + microphoneNameLength * k, name,
                     std::min (std::strlen (name), (size_t) microphoneNameLength));
    }
}

void describeFactoryCabinet (std::array<uint8_t, 217>& record, int slot, const std::string& name)
{
    // This has to come first: it sets the bass byte from the slot number, and the name then
    // overrules it below.
    describeCabinet (record, slot);

    const auto size = name.substr (0, name.find (' '));
    const auto* code = std::find_if (cabinetSizeNames.begin(), cabinetSizeNames.end(),
                                     [&size] (const char* sizeName) { return size == sizeName; });
    // A size that is not in the table leaves code at the end, so the byte becomes the table's
    // length.
    record[sizeCodeOffset] = (uint8_t) (code - cabinetSizeNames.begin());
    record[bassFlagOffset] = name.find ("Bass") != std::string::npos ? bassCabinet : guitarCabinet;
}

void SimUnitServer::changeParameterFromUnit (int number, int value)
{
    const std::lock_guard<std::mutex> guard (lock);

    // The number indexes the parameter array, so one outside it is dropped without a report. The
    // value is stored as given.
    if (number < 0 || number >= SimUnitModel::numParameters)
        return;

    model.parameters[(size_t) number] = value;
    ReportCodec::Report report {};
    ReportCodec::encodeUnitParameter (report, number, value);
    ++model.unacknowledged;
    broadcast ({ report });
}

void SimUnitServer::sendMovingMeters (std::chrono::steady_clock::time_point now)
{
    // Loaded once, so that both tests below see the same period; zero or less turns the meters
    // off.
    const int period = meterPeriodMs.load();

    if (period <= 0 || silent || connections.empty() || now - lastMeters < std::chrono::milliseconds (period))
        return;

    lastMeters = now;
    ++meterPhase;

    if (model.family() == ReportCodec::Family::vanta)
    {
        broadcastMeters (model.vantaMeterReport (meterPhase));
        return;
    }

    // dB below full scale: the levels swing between -3 and -33 dB, each at its own pace;
    // a clip mark now and then; the compressors reduce by up to 12 dB.
    int status[ReportCodec::numStatusValues] {};

    // Phase 0 gives 18 for all four meters, which fill the even places 0 to 6.
    for (int meter = 0; meter < 4; ++meter)
        status[meter * 2] = 18 + (int) std::lround (15.0 * std::sin (meterPhase * (0.21 + 0.07 * meter)));

    // Place 8 is set at phases 29, 66 and so on, place 9 one phase earlier: one report in 37 for
    // each.
    for (int clip = 8; clip < 12; ++clip)
        status[clip] = (meterPhase + clip) % 37 == 0 ? 1 : 0;

    status[12] = (int) std::lround (6.0 + 6.0 * std::sin (meterPhase * 0.13));
    status[13] = (int) std::lround (6.0 + 6.0 * std::cos (meterPhase * 0.17));
    status[20] = 41;   // temperature

    ReportCodec::Report report {};
    ReportCodec::encodeStatus (report, model.family(), status);
    broadcastMeters (report);
}

void SimUnitServer::broadcastMeters (const ReportCodec::Report& report)
{
    // Counted once per report, however many connections there are.
    ++model.unacknowledged;
    broadcast ({ report });
}
