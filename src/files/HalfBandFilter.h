#pragma once

#include <vector>

/** A polyphase IIR half-band low-pass filter: two chains of second-order all-pass
    sections y[n] = a (x[n] - y[n-2]) + x[n-2]; the output is the mean of the first
    chain's output and the second chain's output one sample earlier. Its coefficients come
    from the standard elliptic half-band design for the order (the number of coefficients,
    shared out between the chains) and a steepness flag (a narrower transition band). */
class HalfBandFilter
{
public:
    static constexpr int minOrder = 1;
    static constexpr int maxOrder = 12;

    /** An order outside 1-12 is taken as the nearest of them. */
    HalfBandFilter (int order, bool steep);

    float process (float input) noexcept;
    void process (float* samples, int count) noexcept;

    /** Clears every section's history and the second chain's held output. */
    void reset() noexcept;

    const std::vector<double>& getCoefficients() const noexcept { return mCoefficients; }

    /** The transition band, as a fraction of the sample rate, centred on a quarter of it:
        steep filters trade stop-band depth for a narrower band. */
    static double transitionFor (int order, bool steep) noexcept;

    /** The elliptic half-band all-pass coefficients for count coefficients and a
        transition band (0 < transition < 0.5 of the sample rate), in increasing order. */
    static std::vector<double> designCoefficients (int count, double transition);

private:
    struct Section
    {
        double a = 0.0;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

        double process (double x) noexcept
        {
            const double y = a * (x - y2) + x2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };

    static double runChain (std::vector<Section>& chain, double x) noexcept;

    std::vector<double> mCoefficients;
    std::vector<Section> mFirst, mSecond;
    double mSecondHeld = 0.0;
};
