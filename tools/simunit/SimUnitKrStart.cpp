// What a KR-404-family unit plays when it is switched on: both instances run a
// working chain (simulation, power amp and every effect on, cabinet slot 0 with its
// first microphone), so the editor opens on a live screen rather than on covers.

#include "SimUnitModel.h"

#include <iterator>

void SimUnitModel::applyKrStartValues()
{
    // Raw values of one instance's parameters 0..38, by number.
    constexpr int startValues[] = {
        1, 1, 4, 10, 64, 64, 1, 1, 0, 0, 0, 0, 0, 0, 0, 15, 127, 1, 1, 66,
        1, 20, 20, 20, 20, 20, 1, 13, 10, 1, 43, 10, 37, 73, 3, 95, 95, 64, 0
    };
    static_assert (std::size (startValues) == ReportCodec::krParametersPerInstance);

    // The Orrel's input is a boost of 0..20 dB rather than a level: it starts with none.
    constexpr int inputParameter = 35;
    constexpr int orrelProductType = 6;

    for (int part = 0; part < 2; ++part)
    {
        for (size_t n = 0; n < std::size (startValues); ++n)
            parameters[(size_t) part * ReportCodec::krParametersPerInstance + n] = startValues[n];

        if (productType() == orrelProductType)
            parameters[(size_t) (part * ReportCodec::krParametersPerInstance + inputParameter)] = 0;
    }
}
