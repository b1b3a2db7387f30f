#pragma once

#include <memory>

/** A radix-2 real-input FFT of power-of-two length: the inverse transform from the
    packed spectrum (real parts of bins 0..N/2, then the negated imaginary parts of
    bins 1..N/2-1) to N samples, unscaled. All tables are built by the constructor;
    a transform allocates nothing. Instantiated for float and double. */
template <typename T>
class FFTReal
{
public:
    explicit FFTReal (int length);
    virtual ~FFTReal();

    FFTReal (const FFTReal&) = delete;
    FFTReal& operator= (const FFTReal&) = delete;

    int getLength() const noexcept { return mLength; }
    int getNumBits() const noexcept { return mNumBits; }

    /** x[n] = f[0] + (-1)^n f[N/2] + 2 sum_k (f[k] cos(2pi kn/N) + f[N/2+k] sin(2pi kn/N)).
        The spectrum is left unchanged; output must not alias it. */
    void inverse (const T* spectrum, T* output) noexcept;

    /** Multiplies N values by 1/N. */
    void rescale (T* x) const noexcept;

    T* getBuffer() noexcept { return mBuffer.get(); }

    const int* getBitReversalTable() const noexcept { return mBitReversal.get(); }
    /** Cosine block of pass p (3 <= p < number of bits): cos (pi i / 2^p), i < 2^(p-1). */
    const T* getCosineTable (int pass) const noexcept { return mCosines.get() + ((1 << (pass - 1)) - 4); }

    /** Passes above this use the oscillators instead of the cosine table. */
    static constexpr int tablePassLimit = 12;

private:
    struct Oscillator
    {
        // Kept in double even for float transforms: the recursion runs over thousands of steps.
        double stepCos = 1.0, stepSin = 0.0;
        double c = 1.0, s = 0.0;

        void reset() noexcept { c = 1.0; s = 0.0; }
        void step() noexcept
        {
            const double nc = c * stepCos - s * stepSin;
            s = c * stepSin + s * stepCos;
            c = nc;
        }
    };

    void combinePass (const T* source, T* destination, int pass) noexcept;
    void combineEights (const T* source, T* destination) noexcept;
    void finalPasses (const T* source, T* output) const noexcept;

    int mLength = 0;
    int mNumBits = 0;
    std::unique_ptr<int[]> mBitReversal;
    int mBitReversalLength = 0;
    std::unique_ptr<T[]> mCosines;
    int mCosinesLength = 0;
    std::unique_ptr<T[]> mBuffer;
    int mBufferLength = 0;
    std::unique_ptr<Oscillator[]> mOscillators;
    int mOscillatorsLength = 0;
};

extern template class FFTReal<float>;
extern template class FFTReal<double>;
