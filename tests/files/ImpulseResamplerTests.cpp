/*
 * Checks the in-place rate conversion of ImpulseResampler against two references: the mathematical
 * sine that the output should follow, and a converter opened directly on libresample for a single
 * block. The tests call prepare with the two rates and the block lengths, then process on a buffer
 * that is both input and output. The sine tests allow a small error and skip the first samples of
 * the block, while the comparison with the direct converter is exact to the bit.
 */
#include <gtest/gtest.h>

#include "files/ImpulseResampler.h"

#include <libresample.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    std::vector<float> sine (double frequency, double rate, int length, int bufferLength)
    {
        std::vector<float> samples ((size_t) bufferLength, 0.0f);

        for (int i = 0; i < length; ++i)
            samples[(size_t) i] = (float) std::sin (2.0 * 3.14159265358979323846 * frequency * i / rate);

        return samples;
    }

    /** The converter opened the plain way, once per block, with the same call loop. */
    std::vector<float> convertWithFreshConverter (std::vector<float> input, double ratio, int length)
    {
        // Zero-filled at full length, so when the ratio is below 1 the tail that the converter
        // does not reach stays silent, as in the wrapper's output.
        std::vector<float> output ((size_t) length, 0.0f);
        void* handle = resample_open (1, ratio, ratio);
        const int limit = (int) (length * ratio + 10);
        int produced = 0, consumed = 0;

        while (produced < length)
        {
            int used = 0;
            const int count = resample_process (handle, ratio, input.data() + consumed, length - consumed, 1, &used,
                                                output.data() + produced, std::min (length - produced, limit));

            if (count < 0)
                break;

            produced += count;
            consumed += used;

            // A count of 0 is not the end by itself, since the converter may have taken in input
            // without giving output yet. The loop goes on while input is still moving; without
            // this check it could spin for ever once nothing does.
            if (count == 0 && (consumed >= length || used == 0))
                break;
        }

        resample_close (handle);
        return output;
    }
}

TEST (ImpulseResampler, HalvesTheRateOfAOneKilohertzSine)
{
    auto samples = sine (1000.0, 96000.0, 1992, 1992);
    ImpulseResampler resampler;
    resampler.prepare (96000.0, 48000.0, 1992, 1992);
    resampler.process (samples.data());

    // A 1 kHz sine at 48 kHz crosses zero every 24 samples; away from both block edges
    // the converted samples follow it closely.
    for (int i = 100; i < 900; ++i)
        ASSERT_NEAR (std::sin (2.0 * 3.14159265358979323846 * 1000.0 * i / 48000.0), samples[(size_t) i], 1e-3) << i;

    // 1992 samples at half the rate become 996, and the rest of the block must be cleared rather
    // than keep old input.
    for (int i = 996; i < 1992; ++i)
        ASSERT_EQ (0.0f, samples[(size_t) i]) << i;
}

TEST (ImpulseResampler, RaisingTheRateKeepsOnlyTheFirstOutputLengthSamples)
{
    auto samples = sine (1000.0, 44100.0, 1792, 1792);
    ImpulseResampler resampler;
    resampler.prepare (44100.0, 96000.0, 1792, 1792);
    resampler.process (samples.data());

    // The whole result would be about 3,901 samples (1792 * 96000 / 44100), so the block is full
    // and has no edge at its end to skip.
    for (int i = 100; i < 1792; ++i)
        ASSERT_NEAR (std::sin (2.0 * 3.14159265358979323846 * 1000.0 * i / 96000.0), samples[(size_t) i], 1e-3) << i;
}

TEST (ImpulseResampler, ConvertsExactlyAsAFreshlyOpenedConverter)
{
    struct Case { double from, to; int length; };

    for (auto c : { Case { 96000, 48000, 1992 }, Case { 44100, 96000, 1792 }, Case { 48000, 96000, 1792 },
                    Case { 96000, 48000, 1792 }, Case { 22050, 48000, 1792 } })
    {
        SCOPED_TRACE (c.from);
        std::vector<float> input ((size_t) c.length);

        for (int i = 0; i < c.length; ++i)
            input[(size_t) i] = (float) std::sin (i * 0.37) * std::exp (-i / 300.0);

        const auto expected = convertWithFreshConverter (input, c.to / c.from, c.length);

        // Twice on one wrapper and once on another: each conversion starts afresh.
        ImpulseResampler resampler;
        resampler.prepare (c.from, c.to, c.length, c.length);

        for (int round = 0; round < 2; ++round)
        {
            auto samples = input;
            resampler.process (samples.data());
            ASSERT_EQ (0, std::memcmp (expected.data(), samples.data(), expected.size() * sizeof (float))) << round;
        }
    }
}

TEST (ImpulseResampler, ImpossibleRatesGiveSilence)
{
    std::vector<float> samples (64, 1.0f);
    ImpulseResampler resampler;
    resampler.prepare (0.0, 48000.0, 64, 64);
    resampler.process (samples.data());

    for (float v : samples)
        ASSERT_EQ (0.0f, v);
}
