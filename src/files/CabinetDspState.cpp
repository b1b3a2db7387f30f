#include "files/CabinetDspState.h"

#include <cmath>

CabinetDspState::CabinetDspState()
{
    magnitudeBank.fill (0.0f);
    phaseBank.fill (0.0f);
    workingMagnitude.fill (0.0f);
    workingPhase.fill (0.0f);
    complexSpectrum.fill (0.0f);
    gains.fill (1.0f);
}

void CabinetDspState::toComplexSpectrum() noexcept
{
    constexpr int half = numBins - 1;

    complexSpectrum[0] = (float) ((double) workingMagnitude[0] * std::cos ((double) workingPhase[0]));
    complexSpectrum[(size_t) half] = (float) ((double) workingMagnitude[(size_t) half]
                                              * std::cos ((double) workingPhase[(size_t) half]));

    for (int k = 1; k < half; ++k)
    {
        const double m = workingMagnitude[(size_t) k];
        const double phi = workingPhase[(size_t) k];
        complexSpectrum[(size_t) k] = (float) (m * std::cos (phi));
        complexSpectrum[(size_t) (half + k)] = (float) (-m * std::sin (phi));
    }
}

void CabinetDspState::setGain (int index, float value) noexcept
{
    if (index >= 0 && index < numGains)
        gains[(size_t) index] = value;
}
