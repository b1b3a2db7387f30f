/*
 * Checks the inverse real transform against a slow direct sum and closed forms, and then the
 * cabinet state that prepares spectra for it. The data path under test runs from banks of
 * magnitudes and phases through a blend of four positions into the working spectrum, on to real
 * and imaginary parts, and through the inverse transform and its rescale to samples. The inverse
 * does not scale its output, so rescale must follow wherever true amplitudes are wanted. Expected
 * values are computed here independently, with tolerances chosen per precision.
 */
#include <gtest/gtest.h>

#include "files/CabinetDspState.h"
#include "files/Fix_2048_FFT.h"

#include <cmath>
#include <random>
#include <vector>

namespace
{
    // Kept in long double so that the reference sum is not limited by the precision of the double
    // transform it judges.
    constexpr long double pi = 3.141592653589793238462643383279502884L;

    /** The inverse transform evaluated term by term over the non-zero spectrum values. */
    std::vector<long double> directInverse (const std::vector<long double>& f)
    {
        // Layout of the n values: entry 0 is the constant part, entries 1 to n/2 - 1 the cosine
        // parts, entry n/2 the alternating part, and entry n/2 + k the sine part of bin k.
        const int n = (int) f.size();
        std::vector<long double> cosines ((size_t) n), sines ((size_t) n), x ((size_t) n, 0.0L);

        for (int i = 0; i < n; ++i)
        {
            cosines[(size_t) i] = std::cos (2 * pi * i / n);
            sines[(size_t) i] = std::sin (2 * pi * i / n);
        }

        std::vector<int> bins;

        // Only bins with a value are summed, which keeps the direct sum affordable at 16,384
        // points with about 200 values set.
        for (int k = 1; k < n / 2; ++k)
            if (f[(size_t) k] != 0 || f[(size_t) (n / 2 + k)] != 0)
                bins.push_back (k);

        for (int t = 0; t < n; ++t)
        {
            long double sum = f[0];

            // At length 1 the entry n/2 is entry 0 itself, and without this test the constant part
            // would be added twice.
            if (n > 1)
                sum += ((t % 2) == 0 ? 1 : -1) * f[(size_t) n / 2];

            for (int k : bins)
            {
                // Cosine and sine repeat after n steps, so one table of a full turn serves every
                // product: with n = 8, k = 3 and t = 5, 15 falls back to entry 7.
                const auto index = (size_t) ((long long) k * t % n);
                // Doubled because each stored bin also stands for its mirror image n - k, which a
                // real signal does not store.
                sum += 2 * (f[(size_t) k] * cosines[index] + f[(size_t) (n / 2 + k)] * sines[index]);
            }

            x[(size_t) t] = sum;
        }

        return x;
    }

    /** Largest error against the direct sum, relative to the peak output, for a random
        spectrum with about `filled` non-zero values. */
    template <typename T>
    double worstRelativeError (int length, int filled, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<double> dist (-1.0, 1.0);
        std::uniform_int_distribution<int> position (0, length - 1);
        std::vector<T> f ((size_t) length, T (0)), x ((size_t) length);
        std::vector<long double> exact ((size_t) length, 0.0L);

        for (int i = 0; i < filled; ++i)
        {
            // With filled at or above the length each entry is set once, in order. Otherwise
            // positions are drawn at random and may repeat, so fewer values than asked for can
            // remain.
            const auto p = (size_t) (filled >= length ? i : position (rng));
            f[p] = (T) dist (rng);
            // Taken back from the stored T, so that the reference sums the same rounded inputs and
            // only the transform's own error is measured.
            exact[p] = (long double) f[p];
        }

        const auto spectrumCopy = f;
        FFTReal<T> fft (length);
        fft.inverse (f.data(), x.data());
        EXPECT_EQ (spectrumCopy, f) << "the spectrum must be left unchanged";

        const auto expected = directInverse (exact);
        long double peak = 0, worst = 0;

        for (int i = 0; i < length; ++i)
        {
            peak = std::max (peak, std::abs (expected[(size_t) i]));
            worst = std::max (worst, std::abs (expected[(size_t) i] - (long double) x[(size_t) i]));
        }

        // Relative to the peak, so one limit serves all lengths. It needs a spectrum that is not
        // all zero, or the division has no meaning.
        return (double) (worst / peak);
    }
}

TEST (FFTReal, RandomSpectraMatchTheDirectSumAtEverySize)
{
    // 16,384 points (14 bits) runs its longest pass on an oscillator.
    struct Case { int length, filled; };

    for (auto c : { Case { 1, 1 }, Case { 2, 2 }, Case { 4, 4 }, Case { 8, 8 }, Case { 16, 16 }, Case { 64, 64 },
                    Case { 256, 256 }, Case { 2048, 2048 }, Case { 16384, 200 } })
    {
        SCOPED_TRACE (c.length);
        // Fixed seeds that differ by length make each failure repeatable. The limits fit the two
        // types: float carries about seven digits, double about sixteen.
        EXPECT_LT (worstRelativeError<double> (c.length, c.filled, 7u + (unsigned) c.length), 1e-12);
        EXPECT_LT (worstRelativeError<float> (c.length, c.filled, 11u + (unsigned) c.length), 2e-6);
    }
}

TEST (FFTReal, TinyLengthsFollowTheClosedForms)
{
    FFTReal<double> one (1), two (2), four (4);
    double x[4] {};

    const double f1[] = { 3.5 };
    one.inverse (f1, x);
    EXPECT_EQ (3.5, x[0]);

    const double f2[] = { 3.0, 1.0 };
    // Two points are just the sum and difference of the entries: 3 + 1 = 4 and 3 - 1 = 2.
    two.inverse (f2, x);
    EXPECT_EQ (4.0, x[0]);
    EXPECT_EQ (2.0, x[1]);

    const double f4[] = { 1.0, 2.0, 3.0, 5.0 };
    four.inverse (f4, x);
    EXPECT_EQ (8.0, x[0]);   // s + 2 f1, s = 4
    EXPECT_EQ (8.0, x[1]);   // d + 2 f3, d = -2
    EXPECT_EQ (0.0, x[2]);   // s - 2 f1
    EXPECT_EQ (-12.0, x[3]); // d - 2 f3
}

TEST (FFTReal, TablesFollowTheirLayout)
{
    FFTReal<double> fft (16384);
    EXPECT_EQ (14, fft.getNumBits());
    EXPECT_EQ (0, fft.getBitReversalTable()[0]);
    EXPECT_EQ (8192, fft.getBitReversalTable()[1]);
    EXPECT_EQ (16383, fft.getBitReversalTable()[16383]);
    // Each index has its 14 bits mirrored: bit 1 moves to bit 12 (4096) and bit 13 to bit 0 (1).
    // In the same way 1 becomes 8192, while 16383, with all bits set, stays as it is.
    EXPECT_EQ (1 + 4096, fft.getBitReversalTable()[2 + 8192]);

    for (int pass = 3; pass < 12; ++pass)
        for (int i : { 0, 1, (1 << (pass - 1)) - 1 })
            EXPECT_NEAR (std::cos ((double) pi * i / (1 << pass)), fft.getCosineTable (pass)[i], 1e-15);
}

TEST (Fix2048FFT, ThePartVectorsComeOutExactlyAfterRescale)
{
    Fix_2048_FFT fft;
    std::vector<float> f (2048, 0.0f), x (2048, 0.0f);

    // The constant part reaches each sample undoubled, so 2048 divided by the length gives exactly
    // 1.
    f[0] = 2048.0f;
    fft.inverse (f.data(), x.data());
    fft.rescale (x.data());

    for (float v : x)
        ASSERT_EQ (1.0f, v);

    struct Case { int index; bool sine; };

    for (auto c : { Case { 1, false }, Case { 1025, true } })
    {
        std::fill (f.begin(), f.end(), 0.0f);
        // Half the length is enough here, because the inverse doubles it: 2 * 1024 / 2048 = 1.
        // Entry 1025 is 1024 + 1, the sine part of bin 1.
        f[(size_t) c.index] = 1024.0f;
        fft.inverse (f.data(), x.data());
        fft.rescale (x.data());

        for (int n = 0; n < 2048; ++n)
        {
            const double angle = 2.0 * (double) pi * n / 2048.0;
            ASSERT_NEAR (c.sine ? std::sin (angle) : std::cos (angle), x[(size_t) n], 2e-6) << n;
        }
    }

    // 1/2,048 is a power of two: rescaling is exact.
    std::vector<float> values (2048);

    for (int i = 0; i < 2048; ++i)
        values[(size_t) i] = (float) (i * 3 + 1) * 0.37f;

    auto scaled = values;
    fft.rescale (scaled.data());

    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (values[(size_t) i] / 2048.0f, scaled[(size_t) i]);
}

TEST (CabinetDspState, StartsZeroedWithUnitGains)
{
    auto state = std::make_unique<CabinetDspState>();

    for (float g : state->gains)
        EXPECT_EQ (1.0f, g);

    EXPECT_EQ (0.0f, *std::max_element (state->magnitudeBank.begin(), state->magnitudeBank.end()));
    state->setGain (3, 0.5f);
    state->setGain (8, 9.0f); // out of range: ignored
    EXPECT_EQ (0.5f, state->gains[3]);
    // 64 spectra of 1,025 bins each. The index runs eight per microphone, four per side, then the
    // position, so the call below gives 8 + 4 + 3 = 15.
    EXPECT_EQ (64 * 1025, (int) state->phaseBank.size());
    EXPECT_EQ (1 * 8 + 1 * 4 + 3, CabinetDspState::spectrumIndex (1, 1, 3));
}

TEST (CabinetDspState, ComplexSpectrumFromMagnitudesAndPhases)
{
    auto state = std::make_unique<CabinetDspState>();
    state->workingMagnitude[0] = 2048.0f;
    state->toComplexSpectrum();
    EXPECT_EQ (2048.0f, state->complexSpectrum[0]);

    for (int i = 1; i < CabinetDspState::complexLength; ++i)
        ASSERT_EQ (0.0f, state->complexSpectrum[(size_t) i]) << i;

    // The working arrays keep their content between calls, so the constant part from the first
    // half has to be cleared.
    state->workingMagnitude[0] = 0.0f;
    state->workingMagnitude[5] = 1.0f;
    state->workingPhase[5] = (float) (pi / 2);
    state->toComplexSpectrum();
    EXPECT_NEAR (0.0f, state->complexSpectrum[5], 1e-7);
    // The imaginary part sits 1,024 entries after the real one with its sign turned. The inverse
    // adds sine parts, so this sign makes a positive phase move the cosine forward: cos(a + p) =
    // cos a cos p - sin a sin p.
    EXPECT_NEAR (-1.0f, state->complexSpectrum[1024 + 5], 1e-7);
}

TEST (CabinetDspState, LinearPhaseGivesAnImpulseAtItsDelay)
{
    auto state = std::make_unique<CabinetDspState>();
    Fix_2048_FFT fft;
    std::vector<float> x (2048);

    for (int delay : { 0, 1, 37, 1000, 2047 })
    {
        SCOPED_TRACE (delay);

        for (int k = 0; k <= 1024; ++k)
        {
            state->workingMagnitude[(size_t) k] = 1.0f;
            // All bins line up at n = delay, where they add up to 1 + 1 + 2 * 1023 = 2048, or 1
            // after the rescale, and cancel elsewhere. At delay 2047 the phase reaches about
            // 6,431, where neighbouring floats lie some 0.0005 apart; hence the wider tolerance
            // below.
            state->workingPhase[(size_t) k] = (float) (-2.0 * (double) pi * k * delay / 2048.0);
        }

        state->toComplexSpectrum();
        fft.inverse (state->complexSpectrum.data(), x.data());
        fft.rescale (x.data());

        for (int n = 0; n < 2048; ++n)
            ASSERT_NEAR (n == delay ? 1.0 : 0.0, x[(size_t) n], 2e-3) << n;
    }
}

TEST (CabinetDspState, PositionBlendWeightsAndPhaseTurns)
{
    auto state = std::make_unique<CabinetDspState>();
    constexpr int microphone = 5, side = 1;
    constexpr float turn = 6.2831855f;

    // Position p: magnitude p + 1 at every bin; phases whose largest lies in turn 0, 0, 1 and 2.
    const float largestPhase[] = { 0.5f, 6.0f, 7.0f, 13.0f };

    for (int p = 0; p < 4; ++p)
    {
        // Microphone 5 on side 1 starts at spectrum 5 * 8 + 4 = 44, and each spectrum takes
        // numBins entries.
        const auto offset = (size_t) (CabinetDspState::spectrumIndex (microphone, side, p) * CabinetDspState::numBins);

        for (int k = 0; k < CabinetDspState::numBins; ++k)
        {
            state->magnitudeBank[offset + (size_t) k] = (float) (p + 1);
            state->phaseBank[offset + (size_t) k] = largestPhase[p] * (float) k / 1024.0f;
        }
    }

    // Turns to add to each position's phases so that all stand in turn 2 with the largest.
    const float raised[] = { 2 * turn, 2 * turn, turn, 0.0f };

    struct Case { float x, y, w; float magnitude; float phaseWeights[4]; };
    // Magnitudes weigh the positions by x(1 - y), xy, (1 - x)(1 - y) and (1 - x)y, so x = y = 0.5
    // gives (1 + 2 + 3 + 4) / 4 = 2.5. Phases use the same weights while w is 0; otherwise they
    // blend only the last two positions, 1 - w to w, as the 0.75 and 0.25 of the last row show.
    const Case cases[] = {
        { 1.0f, 0.0f, 0.0f, 1.0f, { 1, 0, 0, 0 } },
        { 1.0f, 1.0f, 0.0f, 2.0f, { 0, 1, 0, 0 } },
        { 0.0f, 0.0f, 0.0f, 3.0f, { 0, 0, 1, 0 } },
        { 0.0f, 1.0f, 0.0f, 4.0f, { 0, 0, 0, 1 } },
        { 0.5f, 0.5f, 0.0f, 2.5f, { 0.25f, 0.25f, 0.25f, 0.25f } },
        { 0.5f, 0.5f, 0.25f, 2.5f, { 0, 0, 0.75f, 0.25f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "x " << c.x << ", y " << c.y << ", w " << c.w);
        ASSERT_TRUE (state->interpolatePositions (microphone, side, c.x, c.y, c.w));

        for (int k : { 0, 512, 1024 })
        {
            float phase = 0.0f;

            for (int p = 0; p < 4; ++p)
                phase += c.phaseWeights[p] * (largestPhase[p] * (float) k / 1024.0f + raised[p]);

            EXPECT_NEAR (state->workingMagnitude[(size_t) k], c.magnitude, 1e-6f) << k;
            EXPECT_NEAR (state->workingPhase[(size_t) k], phase, 1e-4f) << k;
        }
    }

    // Out of range: nothing changes.
    const auto before = state->workingMagnitude;
    // Microphone 8 and side 2 are each one past the last valid value, and both methods must refuse
    // without touching the working arrays.
    EXPECT_FALSE (state->interpolatePositions (8, 0, 1.0f, 0.0f, 0.0f));
    EXPECT_FALSE (state->interpolatePositionsByFive (0, 2, 1.0f, 0.0f, 0.0f));
    EXPECT_TRUE (state->workingMagnitude == before);
}

TEST (CabinetDspState, FiveBinBlendGivesTheSameSpectra)
{
    auto state = std::make_unique<CabinetDspState>();
    std::mt19937 rng (7);
    // The phases span several turns on both sides of zero, so raising them to a common turn has
    // work to do for many spectra.
    std::uniform_real_distribution<float> magnitude (0.0f, 2.0f), phase (-20.0f, 40.0f);

    for (auto& v : state->magnitudeBank)
        v = magnitude (rng);

    for (auto& v : state->phaseBank)
        v = phase (rng);

    // Zero and non-zero w take the two different ways of weighting phases, so both are compared.
    for (const float w : { 0.0f, 0.3f })
    {
        ASSERT_TRUE (state->interpolatePositions (2, 1, 0.3f, 0.8f, w));
        const auto magnitudes = state->workingMagnitude;
        const auto phases = state->workingPhase;
        // Cleared so that the second method cannot pass on the results the first one left behind.
        state->workingMagnitude.fill (0.0f);
        state->workingPhase.fill (0.0f);

        ASSERT_TRUE (state->interpolatePositionsByFive (2, 1, 0.3f, 0.8f, w));
        // Compared bit for bit, without a tolerance: a change in the order of the arithmetic in
        // one method alone can already fail here.
        EXPECT_TRUE (state->workingMagnitude == magnitudes);
        EXPECT_TRUE (state->workingPhase == phases);
    }
}
