/*
 * Measures a half-band low-pass filter from outside, by its answer to sines, its coefficients and
 * its memory. The first test asks the filter for its transition width at each order and steepness,
 * then has gainAt run a new filter at frequencies on both sides of that band. The other tests
 * check that the coefficients rise, that the order is kept in range, and that a reset filter
 * matches a new one sample for sample.
 */
#include <gtest/gtest.h>

#include "files/HalfBandFilter.h"

#include <cmath>
#include <random>
#include <vector>

namespace
{
    constexpr double pi = 3.14159265358979323846;

    /** Amplitude of the filter's answer to a unit sine at freq (cycles per sample), once the
        filter has settled: the RMS over whole periods, times root two. */
    double gainAt (int order, bool steep, double freq)
    {
        HalfBandFilter filter (order, steep);
        constexpr int settle = 20000, measured = 40000;
        double energy = 0.0;

        for (int n = 0; n < settle + measured; ++n)
        {
            const float y = filter.process ((float) std::sin (2.0 * pi * freq * n));

            // The first 20000 answers are left out, so that the ringing from the sine's sudden
            // start does not count.
            if (n >= settle)
                energy += (double) y * y;
        }

        // The mean square of a sine of amplitude A is A * A / 2, so doubling it before the root
        // gives A: a mean of 0.5 gives 1.
        return std::sqrt (2.0 * energy / measured);
    }
}

TEST (HalfBandFilter, PassesBelowAQuarterOfTheRateAndStopsAbove)
{
    struct Case { int order; bool steep; double stopDb; };
    const Case cases[] = {
        { 2, false, 36.0 }, { 4, false, 69.0 }, { 4, true, 53.0 }, { 6, false, 80.0 },
        { 6, true, 51.0 },  { 8, true, 69.0 },  { 12, false, 140.0 }, { 12, true, 104.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "order " << c.order << (c.steep ? " steep" : ""));
        const double transition = HalfBandFilter::transitionFor (c.order, c.steep);
        // The band is centred on a quarter of the rate: a width of 0.02 would put the edges at
        // 0.24 and 0.26.
        const double passEdge = 0.25 - transition / 2.0, stopEdge = 0.25 + transition / 2.0;

        for (const double f : { 0.01, 0.1, passEdge - 0.005 })
            EXPECT_NEAR (gainAt (c.order, c.steep, f), 1.0, 1e-4) << "pass band at " << f;

        for (const double f : { stopEdge + 0.005, 0.4, 0.49 })
            EXPECT_LT (20.0 * std::log10 (gainAt (c.order, c.steep, f)), -c.stopDb) << "stop band at " << f;
    }
}

TEST (HalfBandFilter, CoefficientsRiseInsideTheUnitIntervalAndTheOrderIsBounded)
{
    for (int order = 1; order <= HalfBandFilter::maxOrder; ++order)
    {
        const auto coefficients = HalfBandFilter (order, true).getCoefficients();
        ASSERT_EQ ((int) coefficients.size(), order);

        for (size_t i = 0; i < coefficients.size(); ++i)
        {
            // The comparison is strict, so two equal neighbours fail as well as falling ones.
            EXPECT_GT (coefficients[i], i == 0 ? 0.0 : coefficients[i - 1]) << order;
            EXPECT_LT (coefficients[i], 1.0) << order;
        }
    }

    EXPECT_EQ (HalfBandFilter (0, false).getCoefficients().size(), 1u);
    EXPECT_EQ (HalfBandFilter (40, false).getCoefficients().size(), 12u);
    // A steeper band at the same order: the last coefficient moves towards 1.
    EXPECT_GT (HalfBandFilter (6, true).getCoefficients().back(), HalfBandFilter (6, false).getCoefficients().back());
}

TEST (HalfBandFilter, ResetClearsTheHistory)
{
    HalfBandFilter used (6, true), fresh (6, true);
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (int n = 0; n < 1000; ++n)
        used.process (noise (rng));

    // Silence after a reset stays silent, and an impulse rings exactly as in a new filter.
    used.reset();

    for (int n = 0; n < 100; ++n)
        ASSERT_EQ (used.process (0.0f), 0.0f) << n;

    used.reset();
    std::vector<float> a (256, 0.0f), b (256, 0.0f);
    a[0] = b[0] = 1.0f;
    used.process (a.data(), (int) a.size());
    fresh.process (b.data(), (int) b.size());
    EXPECT_EQ (a, b);
    // Two silent outputs would also compare equal, so the ringing itself is checked.
    EXPECT_NE (a[1], 0.0f);
}
