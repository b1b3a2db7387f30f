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

    CabinetDspState();

    /** Spectrum index of a microphone (0-7), side (0-1) and position (0-3). */
    static constexpr int spectrumIndex (int microphone, int side, int position) noexcept
    {
        return microphone * 8 + side * 4 + position;
    }

    /** Fills the packed complex spectrum from the working magnitudes and phases:
        real part M cos phi, imaginary part -M sin phi (bins 0 and 1,024 real only). */
    void toComplexSpectrum() noexcept;

    void setGain (int index, float value) noexcept;

    std::array<float, numSpectra * numBins> magnitudeBank;
    std::array<float, numSpectra * numBins> phaseBank;
    std::array<float, numBins> workingMagnitude;
    std::array<float, numBins> workingPhase;
    std::array<float, complexLength> complexSpectrum;
    std::array<float, numGains> gains;
};
