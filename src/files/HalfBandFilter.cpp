/*
 * Designs an elliptic half-band low-pass filter and runs it on float samples. The constructor
 * limits the order, picks a transition band for it, derives the coefficients from two theta series
 * and deals them out in turn to two all-pass chains. For each sample both chains take the same
 * input, and the output averages the first chain's result with the second chain's previous one.
 * Section histories and that held result carry over between calls, so a stream must pass in order,
 * with reset() between unrelated signals.
 */
#include "files/HalfBandFilter.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double seriesEnd = 1e-100; // the theta series' terms fall below this quickly

    /** Selectivity k and nome q of the elliptic design for a transition band. */
    void transitionParameters (double transition, double& k, double& q)
    {
        // A band of 0.05 gives tan (0.225 pi) squared, so k is about 0.73; a narrower band moves k
        // towards 1.
        k = std::tan ((1.0 - transition * 2.0) * pi / 4.0);
        k *= k;
        const double root = std::pow (1.0 - k * k, 0.25);
        const double e = 0.5 * (1.0 - root) / (1.0 + root);
        const double e4 = std::pow (e, 4.0);
        q = e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)));
    }

    double thetaNumerator (double q, int order, int c)
    {
        double sum = 0.0, term = 0.0;
        int sign = 1;

        // Since q is below 1, the exponents 0, 2, 6, 12 shrink the terms fast, and that is what
        // ends this loop.
        for (int i = 0;; ++i, sign = -sign)
        {
            term = std::pow (q, (double) (i * (i + 1))) * std::sin ((2 * i + 1) * c * pi / order) * sign;
            sum += term;

            if (std::abs (term) <= seriesEnd)
                return sum;
        }
    }

    double thetaDenominator (double q, int order, int c)
    {
        double sum = 0.0, term = 0.0;
        int sign = -1;

        // Starts at 1 because designCoefficients() adds the constant term itself, as 0.5: the
        // factor 2 common to both series is cancelled.
        for (int i = 1;; ++i, sign = -sign)
        {
            term = std::pow (q, (double) (i * i)) * std::cos (2 * i * c * pi / order) * sign;
            sum += term;

            if (std::abs (term) <= seriesEnd)
                return sum;
        }
    }
}

HalfBandFilter::HalfBandFilter (int order, bool steep)
{
    const int count = std::clamp (order, minOrder, maxOrder);
    mCoefficients = designCoefficients (count, transitionFor (count, steep));

    // Coefficients in increasing order, taken in turn by the first and the second chain.
    for (size_t i = 0; i < mCoefficients.size(); ++i)
    {
        // Order 3 puts coefficients 0 and 2 in mFirst and 1 in mSecond; order 1 leaves mSecond
        // empty, and an empty chain passes its input on unchanged.
        Section section;
        section.a = mCoefficients[i];
        ((i % 2) == 0 ? mFirst : mSecond).push_back (section);
    }
}

double HalfBandFilter::transitionFor (int order, bool steep) noexcept
{
    // Fewer coefficients need a wider band to reach a useful stop-band depth.
    if (steep)
        return order >= 6 ? 0.01 : (order >= 4 ? 0.05 : 0.1);

    return order >= 6 ? 0.05 : 0.1;
}

std::vector<double> HalfBandFilter::designCoefficients (int count, double transition)
{
    double k = 0.0, q = 0.0;
    transitionParameters (transition, k, q);

    const int order = count * 2 + 1;
    std::vector<double> coefficients;

    for (int index = 0; index < count; ++index)
    {
        const int c = index + 1;
        const double ww = thetaNumerator (q, order, c) * std::pow (q, 0.25) / (thetaDenominator (q, order, c) + 0.5);
        const double wwsq = ww * ww;
        const double x = std::sqrt ((1.0 - wwsq * k) * (1.0 - wwsq / k)) / (1.0 + wwsq);
        coefficients.push_back ((1.0 - x) / (1.0 + x));
    }

    return coefficients;
}

double HalfBandFilter::runChain (std::vector<Section>& chain, double x) noexcept
{
    for (auto& section : chain)
        x = section.process (x);

    return x;
}

float HalfBandFilter::process (float input) noexcept
{
    const double first = runChain (mFirst, input);
    const double output = 0.5 * (first + mSecondHeld);
    // Stored only after the output is formed; running this chain first would lose the one-sample
    // delay between the two.
    mSecondHeld = runChain (mSecond, input);
    return (float) output;
}

void HalfBandFilter::process (float* samples, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        samples[i] = process (samples[i]);
}

void HalfBandFilter::reset() noexcept
{
    for (auto* chain : { &mFirst, &mSecond })
        for (auto& section : *chain)
            section.x1 = section.x2 = section.y1 = section.y2 = 0.0;

    mSecondHeld = 0.0;
}
