/*
 * Turns a packed spectrum into real samples by splitting it repeatedly into the spectra of its
 * even and odd samples, until blocks of four can be solved directly. The constructor fixes the
 * length and prepares the index table, the twiddle factors and a work buffer. For 8 points or
 * more, inverse() chains combinePass, combineEights and finalPasses, alternating between the work
 * buffer and the caller's output. The buffer and the oscillators are written during a transform,
 * so one object can run one inverse at a time.
 */
#include "files/FFTReal.h"

#include <cassert>
#include <cmath>
#include <type_traits>

namespace
{
    // Called with length - 1, this gives the exponent of a power of two: length 8 passes 7 and
    // gets 3, length 1 passes 0 and gets 0.
    int bitLength (int value) noexcept
    {
        int bits = 0;

        while ((1 << bits) <= value)
            ++bits;

        return bits;
    }

    constexpr long double pi = 3.141592653589793238462643383279502884L;
}

template <typename T>
FFTReal<T>::FFTReal (int length)
    : mLength (length),
      mNumBits (bitLength (length - 1))
{
    // A power of two has a single bit set: 8 & 7 is 0, while 12 & 11 is 8 and fails.
    assert (length > 0 && (length & (length - 1)) == 0);

    mBitReversalLength = mLength;
    mBitReversal = std::make_unique<int[]> ((size_t) mLength);

    for (int i = 0; i < mLength; ++i)
    {
        int reversed = 0;

        // Bit b of the index moves to position mNumBits - 1 - b: with 8 points, 3 (011) becomes 6
        // (110).
        for (int bit = 0; bit < mNumBits; ++bit)
            if ((i & (1 << bit)) != 0)
                reversed |= 1 << (mNumBits - 1 - bit);

        mBitReversal[(size_t) i] = reversed;
    }

    if (mNumBits > 3)
    {
        // The blocks of 4, 8, 16... values lie end to end. For 32 points, passes 3 and 4 take 4 +
        // 8 = 12 values, which is 16 - 4, and pass 4 starts at index 8 - 4 = 4.
        mCosinesLength = (1 << (mNumBits - 1)) - 4;
        mCosines = std::make_unique<T[]> ((size_t) mCosinesLength);

        for (int pass = 3; pass < mNumBits; ++pass)
        {
            const int count = 1 << (pass - 1);
            T* block = mCosines.get() + (count - 4);

            for (int i = 0; i < count; ++i)
                block[i] = (T) std::cos (pi * (long double) i / (long double) (1 << pass));
        }
    }

    if (mNumBits > tablePassLimit)
    {
        mOscillatorsLength = mNumBits - tablePassLimit;
        mOscillators = std::make_unique<Oscillator[]> ((size_t) mOscillatorsLength);

        for (int j = 1; j <= mOscillatorsLength; ++j)
        {
            // The angle between neighbouring bins of pass tablePassLimit + j, the same step the
            // cosine blocks use: j = 1 is pass 13 with pi / 8192.
            const long double angle = pi / std::ldexp (1.0L, tablePassLimit + j);
            auto& osc = mOscillators[(size_t) (j - 1)];
            osc.stepCos = (double) std::cos (angle);
            osc.stepSin = (double) std::sin (angle);
        }
    }

    mBufferLength = mLength;
    mBuffer = std::make_unique<T[]> ((size_t) mLength);
}

template <typename T>
FFTReal<T>::~FFTReal() = default;

template <typename T>
void FFTReal<T>::inverse (const T* f, T* x) noexcept
{
    // x is scratch space as well as output: at 16 points the first pass already writes to it while
    // still reading f.
    assert (f != x);

    if (mLength == 1)
    {
        x[0] = f[0];
        return;
    }

    if (mLength == 2)
    {
        x[0] = f[0] + f[1];
        x[1] = f[0] - f[1];
        return;
    }

    if (mLength == 4)
    {
        const T s = f[0] + f[2];
        const T d = f[0] - f[2];
        x[0] = s + 2 * f[1];
        x[2] = s - 2 * f[1];
        x[1] = d + 2 * f[3];
        x[3] = d - 2 * f[3];
        return;
    }

    // b - 2 stages before the bit-reversed one; the last of them must land in the
    // work buffer so that the final stage can scatter from it into the output.
    const int stages = mNumBits - 2;
    const T* source = f;
    int stage = 1;

    // Counted back from the last stage: 32 points have three stages here, which write to the
    // buffer, to x and to the buffer again.
    auto destinationFor = [&] (int s) { return ((stages - s) % 2 == 0) ? mBuffer.get() : x; };

    for (int pass = mNumBits - 1; pass >= 3; --pass, ++stage)
    {
        T* destination = destinationFor (stage);
        combinePass (source, destination, pass);
        source = destination;
    }

    T* destination = destinationFor (stage);
    combineEights (source, destination);
    finalPasses (destination, x);
}

namespace
{
    /** One butterfly of the inverse pass: q is a packed spectrum of 2n points, a and b
        receive the doubled packed spectra of its even and odd samples (n points each). */
    template <typename T>
    inline void splitBin (const T* __restrict q, T* __restrict a, T* __restrict b, int n, int h, int k, T c, T s) noexcept
    {
        const T qk = q[k];
        const T qnk = q[n - k];
        const T qi = q[n + k];
        const T qi2 = q[2 * n - k];

        a[k] = qk + qnk;
        a[h + k] = qi - qi2;

        const T vr = qk - qnk;
        const T vi = -qi - qi2;
        b[k] = c * vr - s * vi;
        b[h + k] = -(s * vr + c * vi);
    }
}

// Splits blocks of 2n packed values into two of n, the even samples' spectrum first. The next pass
// then finds its smaller blocks in the same layout.
template <typename T>
void FFTReal<T>::combinePass (const T* source, T* destination, int pass) noexcept
{
    const int n = 1 << pass;
    const int h = n >> 1;
    const bool useOscillator = pass > tablePassLimit;
    Oscillator* osc = useOscillator ? &mOscillators[(size_t) (pass - tablePassLimit - 1)] : nullptr;
    const T* cosines = useOscillator ? nullptr : getCosineTable (pass);

    for (int base = 0; base < mLength; base += 2 * n)
    {
        const T* q = source + base;
        T* a = destination + base;
        T* b = a + n;

        // Bins 0 and h pair with themselves, so they need no twiddle and stay out of the loops
        // below.
        a[0] = q[0] + q[n];
        b[0] = q[0] - q[n];
        a[h] = 2 * q[h];
        b[h] = 2 * q[n + h];

        if (osc != nullptr)
        {
            // The oscillator keeps its angle between calls, and a new block starts again at angle
            // 0.
            osc->reset();

            for (int k = 1; k < h; ++k)
            {
                osc->step();
                splitBin (q, a, b, n, h, k, (T) osc->c, (T) osc->s);
            }
        }
        else
        {
            // The table covers a quarter turn, so read backwards it gives the sine: in pass 3 with
            // k = 1, cosines[3] = cos (3 pi / 8) = sin (pi / 8).
            for (int k = 1; k < h; ++k)
                splitBin (q, a, b, n, h, k, cosines[k], cosines[h - k]);
        }
    }
}

template <typename T>
void FFTReal<T>::combineEights (const T* source, T* destination) noexcept
{
    // The float instance uses the single-precision constant; the double one needs every digit.
    const T r = std::is_same_v<T, float> ? (T) 0.70710677f : (T) 0.70710678118654752440L;

    // The split of combinePass with n = 4. Only bin 1 needs a twiddle, and at pi / 4 sine and
    // cosine are equal, so the one factor r serves both.
    for (int base = 0; base < mLength; base += 8)
    {
        const T* q = source + base;
        T* a = destination + base;
        T* b = a + 4;

        a[0] = q[0] + q[4];
        b[0] = q[0] - q[4];
        a[2] = 2 * q[2];
        b[2] = 2 * q[6];
        a[1] = q[1] + q[3];
        a[3] = q[5] - q[7];

        const T vr = q[1] - q[3];
        const T vi = -q[5] - q[7];
        b[1] = r * (vr - vi);
        b[3] = -r * (vr + vi);
    }
}

template <typename T>
void FFTReal<T>::finalPasses (const T* source, T* output) const noexcept
{
    const int* reversal = mBitReversal.get();

    // Solves four-point blocks, whose samples come out in the order 0, 2, 1, 3. That is
    // bit-reversed order, so consecutive table entries place them: at 8 points the first block
    // goes to output 0, 4, 2 and 6.
    for (int i = 0; i < mLength; i += 4)
    {
        const T* d = source + i;
        const T even = d[0] + d[2];
        const T odd = d[0] - d[2];
        output[reversal[i]] = even + 2 * d[1];
        output[reversal[i + 1]] = even - 2 * d[1];
        output[reversal[i + 2]] = odd + 2 * d[3];
        output[reversal[i + 3]] = odd - 2 * d[3];
    }
}

template <typename T>
void FFTReal<T>::rescale (T* x) const noexcept
{
    // The reciprocal of a power of two is exact in float, so the double instance loses no
    // precision here.
    const float scale = 1.0f / (float) mLength;

    for (int i = 0; i < mLength; ++i)
        x[i] *= (T) scale;
}

// The member templates are defined in this source file, so these two instantiations are what other
// files link against.
template class FFTReal<float>;
template class FFTReal<double>;
