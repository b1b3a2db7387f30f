#pragma once

#include "files/FFTReal.h"

/** The 2,048-point single-precision real FFT the controller keeps for its whole life. */
class Fix_2048_FFT : public FFTReal<float>
{
public:
    static constexpr int length = 2048;

    Fix_2048_FFT() : FFTReal<float> (length) {}
};
