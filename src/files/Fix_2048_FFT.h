#pragma once

/** A real-input FFT of 2,048 points, used to turn impulse spectra back into samples. */
class Fix_2048_FFT
{
public:
    static constexpr int length = 2048;

    Fix_2048_FFT() = default;
    int getLength() const noexcept { return length; }
};
