#pragma once

#include <array>

/** The controller's workspace for impulses held as spectra: magnitude and phase banks of
    every microphone, side and position of a cabinet, one working pair of spectra, and the
    packed complex spectrum that the 2,048-point inverse transform turns into samples. */
class CabinetDspState
{
public:
    static constexpr int numBins = 1025;
    static constexpr int numSpectra = 64;
    static constexpr int complexLength = 2050;
    static constexpr int numGains = 8;
    static constexpr int numMicrophones = 8;
    static constexpr int numSides = 2;
    static constexpr int numPositions = 4;

    CabinetDspState();

    /** Spectrum index of a microphone (0-7), side (0-1) and position (0-3). */
    static constexpr int spectrumIndex (int microphone, int side, int position) noexcept
    {
        return (microphone * numSides + side) * numPositions + position;
    }

    /** Fills the packed complex spectrum from the working magnitudes and phases:
        real part M cos phi, imaginary part -M sin phi (bins 0 and 1,024 real only). */
    void toComplexSpectrum() noexcept;

    void setGain (int index, float value) noexcept;

    /** Blends the four position spectra of one microphone (0-7) and side (0-1) into the
        working spectra. Magnitude weights of positions 0-3: x(1-y), xy, (1-x)(1-y), y(1-x);
        the phases take the same weights, or 0, 0, 1-w and w when w is not 0, after each
        position's phases are raised by whole turns to the turn of the largest phase of all
        four. False, with nothing changed, for a microphone or side out of range. */
    bool interpolatePositions (int microphone, int side, float x, float y, float w) noexcept;

    /** The same blend, five bins at a time. */
    bool interpolatePositionsByFive (int microphone, int side, float x, float y, float w) noexcept;

    std::array<float, numSpectra * numBins> magnitudeBank;
    std::array<float, numSpectra * numBins> phaseBank;
    std::array<float, numBins> workingMagnitude;
    std::array<float, numBins> workingPhase;
    std::array<float, complexLength> complexSpectrum;
    std::array<float, numGains> gains;

private:
    struct Blend;
    bool prepareBlend (int microphone, int side, float x, float y, float w, Blend& blend) const noexcept;
    void blendBin (const Blend& blend, int bin) noexcept;
};
