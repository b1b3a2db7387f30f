/*
 * Mixes the four position spectra of one microphone and side into a single working spectrum, then
 * packs that for the inverse transform. prepareBlend checks the indices and works out weights and
 * phase offsets once per call; blendBin then applies them to one bin at a time. toComplexSpectrum
 * reads only the working arrays, so it has to run after an interpolation has filled them. Nothing
 * here takes a lock.
 */
#include "files/CabinetDspState.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float twoPi = 6.2831855f; // single precision, as the phases are stored
}

// Points into the banks instead of copying them, so it is good only while its CabinetDspState
// lives.
struct CabinetDspState::Blend
{
    const float* magnitudes[numPositions];
    const float* phases[numPositions];
    float magnitudeWeights[numPositions];
    float phaseWeights[numPositions];
    float phaseOffsets[numPositions];
};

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

    // With half = 1024, bin 1 goes to slots 1 and 1025 and bin 1023 to slots 1023 and 2047. Slots
    // 2048 and 2049 are not written.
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

bool CabinetDspState::prepareBlend (int microphone, int side, float x, float y, float w, Blend& blend) const noexcept
{
    if (microphone < 0 || microphone >= numMicrophones || side < 0 || side >= numSides)
        return false;

    // The weights add up to 1: x = 0.25 and y = 0.5 give 0.125, 0.125, 0.375 and 0.375.
    const float weights[numPositions] = { x * (1.0f - y), x * y, (1.0f - x) * (1.0f - y), y * (1.0f - x) };
    float largest[numPositions];

    for (int p = 0; p < numPositions; ++p)
    {
        const auto offset = (size_t) (spectrumIndex (microphone, side, p) * numBins);
        blend.magnitudes[p] = magnitudeBank.data() + offset;
        blend.phases[p] = phaseBank.data() + offset;
        blend.magnitudeWeights[p] = weights[p];
        // The test for 0 is exact: a tiny w already takes nearly all the phase from position 2.
        blend.phaseWeights[p] = w == 0.0f ? weights[p] : (p == 2 ? 1.0f - w : (p == 3 ? w : 0.0f));
        largest[p] = *std::max_element (blend.phases[p], blend.phases[p] + numBins);
    }

    // Each position's phases are brought to the turn of the largest phase before they are mixed.
    const float overall = *std::max_element (largest, largest + numPositions);
    const float turns = std::floor (overall / twoPi);

    // Largest phases of 14 and 5 lie in turns 2 and 0, so the second position is raised by 2 *
    // twoPi, about 12.57.
    for (int p = 0; p < numPositions; ++p)
        blend.phaseOffsets[p] = (turns - std::floor (largest[p] / twoPi)) * twoPi;

    return true;
}

void CabinetDspState::blendBin (const Blend& blend, int bin) noexcept
{
    const auto k = (size_t) bin;
    float magnitude = 0.0f, phase = 0.0f;

    for (int p = 0; p < numPositions; ++p)
    {
        magnitude += blend.magnitudeWeights[p] * blend.magnitudes[p][k];
        phase += blend.phaseWeights[p] * (blend.phases[p][k] + blend.phaseOffsets[p]);
    }

    workingMagnitude[k] = magnitude;
    workingPhase[k] = phase;
}

bool CabinetDspState::interpolatePositions (int microphone, int side, float x, float y, float w) noexcept
{
    Blend blend;

    if (! prepareBlend (microphone, side, x, y, w, blend))
        return false;

    for (int k = 0; k < numBins; ++k)
        blendBin (blend, k);

    return true;
}

bool CabinetDspState::interpolatePositionsByFive (int microphone, int side, float x, float y, float w) noexcept
{
    // 1025 bins make 205 steps; a remainder would send the last step past the arrays.
    static_assert (numBins % 5 == 0, "the bins go in whole steps of five");
    Blend blend;

    if (! prepareBlend (microphone, side, x, y, w, blend))
        return false;

    for (int k = 0; k < numBins; k += 5)
    {
        blendBin (blend, k);
        blendBin (blend, k + 1);
        blendBin (blend, k + 2);
        blendBin (blend, k + 3);
        blendBin (blend, k + 4);
    }

    return true;
}
