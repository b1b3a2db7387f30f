// Figures of the signal path: the real FFT against FFTW, the impulse resampler against
// libsamplerate and soxr (speed per block as called, and quality on long tones), the
// cabinet image builders and user impulse conversion. Prints one table.

#include "device/ImageLayouts.h"
#include "device/MainTraitement.h"
#include "device/ProductType.h"
#include "files/FFTReal.h"
#include "files/Fix_2048_FFT.h"
#include "files/ImpulseResampler.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <fftw3.h>
#include <libresample.h>
#include <samplerate.h>
#include <soxr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;
    constexpr double pi = 3.14159265358979323846;

    double msSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    /** Per-call times in ms of runs calls, sorted. */
    std::vector<double> timeCalls (const std::function<void()>& call, int runs)
    {
        std::vector<double> times;
        times.reserve ((size_t) runs);

        for (int i = 0; i < runs; ++i)
        {
            const auto start = Clock::now();
            call();
            times.push_back (msSince (start));
        }

        // median and p99 pick by index and rely on this order.
        std::sort (times.begin(), times.end());
        return times;
    }

    double median (const std::vector<double>& sorted) { return sorted[sorted.size() / 2]; }
    // The index is rounded down: 200 runs give 198, the second slowest call, and 30 runs give 29,
    // the slowest.
    double p99 (const std::vector<double>& sorted) { return sorted[std::min (sorted.size() - 1, sorted.size() * 99 / 100)]; }

    /** Median time of one call in microseconds, measured over batches (for calls of a few us). */
    double batchedMicros (const std::function<void()>& call, int batch = 200, int batches = 41)
    {
        // One call is too short to time by itself, so the clock is read around a whole batch: 1.4
        // ms for 200 calls is 7 us per call. The default of 41 batches is odd and has a true
        // middle one.
        std::vector<double> perCall;

        for (int b = 0; b < batches; ++b)
        {
            const auto start = Clock::now();

            for (int i = 0; i < batch; ++i)
                call();

            perCall.push_back (msSince (start) * 1000.0 / batch);
        }

        std::sort (perCall.begin(), perCall.end());
        return median (perCall);
    }

    void rule() { std::printf ("%s\n", std::string (100, '-').c_str()); }

    //==============================================================================
    // FFT

    template <typename T> struct Fftw;

    // The two specialisations give benchFft one set of names for FFTW's separate single and double
    // precision functions, which are picked by the sample type.
    template <> struct Fftw<float>
    {
        using Plan = fftwf_plan;
        static Plan c2r (int n, std::complex<float>* in, float* out)
        { return fftwf_plan_dft_c2r_1d (n, reinterpret_cast<fftwf_complex*> (in), out, FFTW_MEASURE); }
        static Plan hc2r (int n, float* in, float* out) { return fftwf_plan_r2r_1d (n, in, out, FFTW_HC2R, FFTW_MEASURE); }
        static void run (Plan p) { fftwf_execute (p); }
        static void destroy (Plan p) { fftwf_destroy_plan (p); }
    };

    template <> struct Fftw<double>
    {
        using Plan = fftw_plan;
        static Plan c2r (int n, std::complex<double>* in, double* out)
        { return fftw_plan_dft_c2r_1d (n, reinterpret_cast<fftw_complex*> (in), out, FFTW_MEASURE); }
        static Plan hc2r (int n, double* in, double* out) { return fftw_plan_r2r_1d (n, in, out, FFTW_HC2R, FFTW_MEASURE); }
        static void run (Plan p) { fftw_execute (p); }
        static void destroy (Plan p) { fftw_destroy_plan (p); }
    };

    /** The exact inverse of a packed spectrum, by FFTW in double precision. */
    std::vector<double> referenceInverse (const std::vector<double>& packed)
    {
        const int n = (int) packed.size();
        std::vector<std::complex<double>> in ((size_t) n / 2 + 1);
        std::vector<double> out ((size_t) n);

        // The packed form holds the real parts of bins 0 to n/2 first, then the negated imaginary
        // parts of bins 1 to n/2 - 1. For n = 2048 bin 3 has its real part at 3 and its imaginary
        // part at 1027. Bins 0 and n/2 have none: for them the index would hit the real part of
        // bin n/2 or run past the end.
        for (int k = 0; k <= n / 2; ++k)
            in[(size_t) k] = { packed[(size_t) k], (k == 0 || k == n / 2) ? 0.0 : -packed[(size_t) (n / 2 + k)] };

        // FFTW_ESTIMATE plans without touching the arrays, so the input can be filled beforehand.
        // FFTW_MEASURE would overwrite it.
        auto plan = fftw_plan_dft_c2r_1d (n, reinterpret_cast<fftw_complex*> (in.data()), out.data(), FFTW_ESTIMATE);
        fftw_execute (plan);
        fftw_destroy_plan (plan);
        return out;
    }

    template <typename T, typename Transform>
    void benchFft (const char* label, Transform& fft, bool withTargets)
    {
        const int n = fft.getLength();
        // A fixed seed, so that every run transforms the same spectrum.
        std::mt19937 rng (5);
        std::uniform_real_distribution<double> dist (-1.0, 1.0);
        std::vector<T> packed ((size_t) n), output ((size_t) n);
        std::vector<double> packedD ((size_t) n);

        for (int i = 0; i < n; ++i)
        {
            packed[(size_t) i] = (T) dist (rng);
            // Taken from the value already rounded to T, so the reference gets exactly the input
            // of the transform under test and the error holds no rounding of the input.
            packedD[(size_t) i] = (double) packed[(size_t) i];
        }

        // FFTW's inputs; c2r and hc2r overwrite theirs, so each run restores it first and the
        // restore alone is timed and taken off.
        std::vector<std::complex<T>> complexIn ((size_t) n / 2 + 1), complexWork ((size_t) n / 2 + 1);
        std::vector<T> halfIn ((size_t) n), halfWork ((size_t) n), fftwOut ((size_t) n);

        for (int k = 0; k <= n / 2; ++k)
        {
            // Unpacks the same spectrum for c2r; the sign is turned because the packed form holds
            // the imaginary parts negated.
            complexIn[(size_t) k] = { packed[(size_t) k], (k == 0 || k == n / 2) ? T (0) : -packed[(size_t) (n / 2 + k)] };
            halfIn[(size_t) k] = packed[(size_t) k];

            // The half-complex form keeps the imaginary part of bin k at n - k: for n = 2048 that
            // of bin 3 goes to 2045. Bins 0 and n/2 have no such slot.
            if (k > 0 && k < n / 2)
                halfIn[(size_t) (n - k)] = -packed[(size_t) (n / 2 + k)];
        }

        // Planned on the work arrays, because FFTW_MEASURE overwrites what it plans with. The
        // inputs filled above stay intact and are copied over before each run.
        auto c2r = Fftw<T>::c2r (n, complexWork.data(), fftwOut.data());
        auto hc2r = Fftw<T>::hc2r (n, halfWork.data(), fftwOut.data());

        // The rescale is part of this time, while the FFTW runs below are unscaled.
        const double ours = batchedMicros ([&] { fft.inverse (packed.data(), output.data()); fft.rescale (output.data()); });
        const double copyC = batchedMicros ([&] { std::copy (complexIn.begin(), complexIn.end(), complexWork.begin()); });
        const double withC = batchedMicros ([&] { std::copy (complexIn.begin(), complexIn.end(), complexWork.begin()); Fftw<T>::run (c2r); });
        const double copyH = batchedMicros ([&] { std::copy (halfIn.begin(), halfIn.end(), halfWork.begin()); });
        const double withH = batchedMicros ([&] { std::copy (halfIn.begin(), halfIn.end(), halfWork.begin()); Fftw<T>::run (hc2r); });
        // With 5.2 us for copy and transform and 0.4 us for the copy, FFTW is given 4.8 us. The
        // lower bound keeps the ratios finite should noise make the difference zero or negative.
        const double fftwC2r = std::max (0.01, withC - copyC), fftwHc2r = std::max (0.01, withH - copyH);

        // Run once more without the rescale, since FFTW's inverse is unscaled too and the two
        // outputs are compared directly.
        fft.inverse (packed.data(), output.data());
        const auto reference = referenceInverse (packedD);
        double peak = 0.0, worst = 0.0;

        for (int i = 0; i < n; ++i)
        {
            peak = std::max (peak, std::abs (reference[(size_t) i]));
            // The largest single difference, printed relative to the peak so that the figure does
            // not depend on the level of the input.
            worst = std::max (worst, std::abs (reference[(size_t) i] - (double) output[(size_t) i]));
        }

        std::printf ("%-28s %8.2f us   FFTW c2r %7.2f us (x%.2f)   HC2R %7.2f us (x%.2f)   error %.2e",
                     label, ours, fftwC2r, ours / fftwC2r, fftwHc2r, ours / fftwHc2r, worst / peak);

        // The targets are only printed beside the figures; nothing here changes the exit code.
        if (withTargets)
            std::printf ("   [targets: x8 c2r, x2 HC2R, error < %s]", sizeof (T) == 4 ? "1e-5" : "1e-12");

        std::printf ("\n");
        Fftw<T>::destroy (c2r);
        Fftw<T>::destroy (hc2r);
    }

    //==============================================================================
    // Resamplers

    struct Converter
    {
        // More than a label: benchResamplers gives a converter with "fresh" in its name fewer
        // runs.
        std::string name;
        /** Converts input into output (sized by the caller); both lengths as the callers use them. */
        std::function<void (const float* in, int inLength, float* out, int outLength, double from, double to)> convert;
    };

    void libresampleLoop (void* handle, const float* in, int inLength, float* out, int outLength, double ratio)
    {
        // The loop can end before the output is full, and the remaining samples then have to be
        // silence. Converting 1992 samples from 96 to 48 kHz yields about 996, so about half of an
        // output of 1992 stays zero.
        std::fill (out, out + outLength, 0.0f);
        // resample_process takes a pointer to non-const input, hence the copy.
        std::vector<float> input (in, in + inLength);
        // Bounds what one call may write: the expected length and 10 samples to spare. 1992
        // samples at a ratio of 0.5 give 1006.
        const int limit = (int) (inLength * ratio + 10);
        int produced = 0, consumed = 0;

        while (produced < outLength)
        {
            int used = 0;
            // The 1 marks the input as the last there is, so that the converter also gives out
            // what its filter still holds.
            const int count = resample_process (handle, ratio, input.data() + consumed, inLength - consumed, 1, &used,
                                                out + produced, std::min (outLength - produced, limit));

            if (count < 0)
                break;

            produced += count;
            consumed += used;

            // Nothing produced ends the loop when the input is used up, or when none was taken
            // either, as the next call would then be the same again. If input was taken, the loop
            // goes on.
            if (count == 0 && (consumed >= inLength || used == 0))
                break;
        }
    }

    std::vector<Converter> converters()
    {
        // The order matters: benchResamplers reads its ratio from entries 0 and 3, and skips entry
        // 1 in the quality table.
        std::vector<Converter> list;

        list.push_back ({ "libresample HQ, design cached (ours)", [] (const float* in, int inLength, float* out, int outLength, double from, double to)
        {
            // Equal lengths are the block measurements, which go through ImpulseResampler in
            // place, with its prepare inside the timed call. The tones of measureQuality have
            // differing lengths and take the converter below.
            if (inLength == outLength)
            {
                std::copy (in, in + inLength, out);
                ImpulseResampler r;
                r.prepare (from, to, inLength, outLength);
                r.process (out);
                return;
            }

            void* handle = ImpulseResampler::openConverter (to / from);
            libresampleLoop (handle, in, inLength, out, outLength, to / from);
            resample_close (handle);
        } });

        list.push_back ({ "libresample HQ, fresh resample_open", [] (const float* in, int inLength, float* out, int outLength, double from, double to)
        {
            // The lowest and highest ratio are the same, as only one is used. The filter is
            // designed anew in each call, which is the cost this entry is there to show.
            void* handle = resample_open (1, to / from, to / from);
            libresampleLoop (handle, in, inLength, out, outLength, to / from);
            resample_close (handle);
        } });

        for (auto [name, type] : { std::pair { "libsamplerate SINC_FASTEST", SRC_SINC_FASTEST },
                                   std::pair { "libsamplerate SINC_MEDIUM", SRC_SINC_MEDIUM_QUALITY },
                                   std::pair { "libsamplerate SINC_BEST", SRC_SINC_BEST_QUALITY } })
        {
            list.push_back ({ name, [type] (const float* in, int inLength, float* out, int outLength, double from, double to)
            {
                // Clears what the conversion does not reach when the output is longer than the
                // converted input.
                std::fill (out, out + outLength, 0.0f);
                SRC_DATA data {};
                data.data_in = in;
                data.input_frames = inLength;
                data.data_out = out;
                data.output_frames = outLength;
                data.src_ratio = to / from;
                // The block is complete in itself, so no further input follows.
                data.end_of_input = 1;
                src_simple (&data, type, 1);
            } });
        }

        for (auto [name, recipe] : { std::pair { "soxr LQ", (unsigned long) SOXR_LQ },
                                     std::pair { "soxr MQ", (unsigned long) SOXR_MQ },
                                     std::pair { "soxr HQ", (unsigned long) SOXR_HQ } })
        {
            list.push_back ({ name, [recipe] (const float* in, int inLength, float* out, int outLength, double from, double to)
            {
                std::fill (out, out + outLength, 0.0f);
                const auto quality = soxr_quality_spec (recipe, 0);
                size_t done = 0;
                // The null arguments leave soxr at its default sample format and runtime settings
                // and drop the count of input used; only the quality recipe differs between the
                // three entries.
                soxr_oneshot (from, to, 1, in, (size_t) inLength, nullptr, out, (size_t) outLength, &done, nullptr, &quality, nullptr);
            } });
        }

        return list;
    }

    /** Amplitude of a tone of frequency f (cycles per sample) in x[begin, end), Hann-windowed. */
    std::complex<double> toneAt (const std::vector<float>& x, int begin, int end, double f)
    {
        std::complex<double> sum;
        double weights = 0.0;

        for (int i = begin; i < end; ++i)
        {
            // The window fades both ends to zero, so a tone that does not fit a whole number of
            // cycles into the range leaks little into the result.
            const double w = 0.5 - 0.5 * std::cos (2 * pi * (i - begin) / (end - begin));
            // The phase runs from sample 0 of x and not from begin, which lets measureQuality
            // rebuild the tone with the same index.
            sum += w * (double) x[(size_t) i] * std::polar (1.0, -2 * pi * f * i);
            weights += w;
        }

        // A real tone puts half its amplitude at the positive frequency, hence the 2: for an
        // amplitude of 0.5 the weighted mean is 0.25, and the result 0.5.
        return 2.0 * sum / weights;
    }

    // All in dB. The -400 stays, and is printed, where a figure is not measured: alias when the
    // rate goes up, image unless the input is at 44.1 kHz.
    struct Quality { double deviation = 0, gain20k = 0, alias = -400, image = -400; };

    Quality measureQuality (const Converter& c, double from, double to)
    {
        constexpr double amplitude = 0.5;
        // A quarter of a second: 24000 samples at 96 kHz, which become 12000 at 48 kHz.
        const int inLength = (int) (from / 4);
        const int outLength = (int) (inLength * to / from);
        // Only the middle three fifths are judged, 2400 to 9600 of 12000, to keep the filter's
        // run-in and run-out at the ends from counting as errors.
        const int begin = outLength / 5, end = outLength * 4 / 5;
        std::vector<float> in ((size_t) inLength), out ((size_t) outLength);
        Quality q;

        auto run = [&] (double frequency)
        {
            for (int i = 0; i < inLength; ++i)
                in[(size_t) i] = (float) (amplitude * std::sin (2 * pi * frequency / from * i));

            c.convert (in.data(), inLength, out.data(), outLength, from, to);
        };

        // The tone keeps its frequency in Hz, so in the output it is looked for at frequency / to
        // cycles per sample. Half the input's amplitude gives -6.02 dB.
        auto gainDb = [&] (double frequency) { run (frequency); return 20 * std::log10 (std::abs (toneAt (out, begin, end, frequency / to)) / amplitude); };

        // Tones at 100 Hz and 1 kHz, then every 1 kHz up to 18 kHz.
        for (double f = 100; f <= 18000; f += (f < 1000 ? 900 : 1000))
            q.deviation = std::max (q.deviation, std::abs (gainDb (f)));

        q.gain20k = gainDb (20000);

        if (to < from)
        {
            // These tones lie above 24 kHz, half the output rate of the one downward case, so
            // whatever comes out is alias: 24.5 kHz would fold to 23.5 kHz.
            for (double f = 24500; f <= 47000; f += 1500)
            {
                run (f);
                double energy = 0.0;

                for (int i = begin; i < end; ++i)
                    energy += (double) out[(size_t) i] * out[(size_t) i];

                // The root of twice the mean square is the amplitude of a sine with that energy:
                // 0.0005 against an input of 0.5 is -60 dB. The added 1e-20 keeps the logarithm
                // finite for silence and gives the same -400 dB as the starting value.
                q.alias = std::max (q.alias, 20 * std::log10 (std::sqrt (2 * energy / (end - begin)) / amplitude + 1e-20));
            }
        }
        else if (from == 44100)
        {
            for (double f = 1000; f <= 20000; f += 1900)
            {
                run (f);
                // These tones belong in the output, so the tone itself is measured first and
                // subtracted below. What remains is the images and other errors: at 96 kHz a 20
                // kHz tone from 44.1 kHz would have an image at 24.1 kHz.
                const auto tone = toneAt (out, begin, end, f / to);
                double energy = 0.0;

                for (int i = begin; i < end; ++i)
                {
                    const double residual = out[(size_t) i] - std::real (tone * std::polar (1.0, 2 * pi * f / to * i));
                    energy += residual * residual;
                }

                q.image = std::max (q.image, 20 * std::log10 (std::sqrt (2 * energy / (end - begin)) / amplitude + 1e-20));
            }
        }

        return q;
    }

    void benchResamplers()
    {
        struct Case { double from, to; int length; };
        const Case cases[] = { { 96000, 48000, 1992 }, { 44100, 96000, 1792 }, { 48000, 96000, 1792 },
                               { 44100, 48000, 1792 }, { 96000, 48000, 1792 } };
        auto list = converters();

        // Has to hold the longest case, 1992 samples.
        std::vector<float> block (2048), out (2048);

        for (int i = 0; i < 2048; ++i)
            block[(size_t) i] = (float) (std::exp (-i / 200.0) * std::sin (i * 0.21));

        for (const auto& c : cases)
        {
            std::printf ("Resampler, %d samples %.1f -> %.1f kHz (ms per block, median)\n", c.length, c.from / 1000, c.to / 1000);
            double medium = 0.0, ours = 0.0;
            std::vector<double> times;

            for (const auto& conv : list)
            {
                // The fresh entry designs its filter in each call and is slow, so it gets fewer
                // runs.
                const int runs = conv.name.find ("fresh") != std::string::npos ? 40 : 300;
                // Input and output have the same length here, which sends our converter down its
                // ImpulseResampler path. The other converters fill the same fixed length.
                times.push_back (median (timeCalls ([&] { conv.convert (block.data(), c.length, out.data(), c.length, c.from, c.to); }, runs)));
            }

            // Entry 3 of converters() is SINC_MEDIUM and entry 0 is ours, so an entry added before
            // them would shift the comparison.
            medium = times[3];
            ours = times[0];

            for (size_t i = 0; i < list.size(); ++i)
                std::printf ("  %-40s %8.3f ms%s\n", list[i].name.c_str(), times[i], i == 0 ? "" : "");

            std::printf ("  ours / libsamplerate MEDIUM: x%.2f   [targets: < 0.4 ms, <= x1.5]\n", ours / medium);
        }

        rule();
        std::printf ("Resampler quality on long tones (dB): deviation to 18 kHz | gain at 20 kHz | worst alias 24.5-47 kHz | worst image (44.1->96)\n");

        // The length is 0 because measureQuality works out its own from the rates.
        for (const auto& c : { Case { 96000, 48000, 0 }, Case { 44100, 96000, 0 }, Case { 48000, 96000, 0 }, Case { 44100, 48000, 0 } })
        {
            std::printf ("  %.1f -> %.1f kHz\n", c.from / 1000, c.to / 1000);

            for (size_t i = 0; i < list.size(); ++i)
            {
                if (i == 1)
                    continue; // converts exactly as the cached design

                const auto q = measureQuality (list[i], c.from, c.to);
                std::printf ("    %-40s %7.3f | %8.2f | %8.1f | %8.1f\n", list[i].name.c_str(), q.deviation, q.gain20k,
                             q.alias, q.image);
            }
        }

        std::printf ("  [targets: libresample high quality: within 0.03 dB to 18 kHz, aliases <= -60 dB]\n");
    }

    //==============================================================================
    // Cabinet images

    juce::MemoryBlock syntheticCabinet()
    {
        namespace L = CabinetImageLayout;
        juce::MemoryBlock image ((size_t) L::fullImageSize, true);
        auto* bytes = static_cast<uint8_t*> (image.getData());
        bytes[0] = 8;
        bytes[1] = 216;

        for (int block = 0; block < L::numBlocks; ++block)
        {
            uint8_t* b = bytes + L::headerSize + block * L::blockBytes;

            // Fills the whole block with a pattern that differs from block to block; the loop
            // below then overwrites its first section with samples.
            for (int i = 0; i < L::blockBytes; ++i)
                b[i] = (uint8_t) (i * 13 + block);

            for (int i = 0; i < L::sectionSamples; ++i)
            {
                // The peak of 6000000 stays within the signed 24-bit limit of 8388607. The
                // frequency rises with the block number, so that no two blocks hold the same
                // curve.
                const auto v = (int32_t) (6000000.0 * std::exp (-i / 80.0) * std::cos (i * (0.05 + block * 0.01)));
                // Lowest byte first. Masking keeps the two's complement of negative values: -2
                // becomes fe ff ff.
                b[i * 3] = (uint8_t) (v & 0xff);
                b[i * 3 + 1] = (uint8_t) ((v >> 8) & 0xff);
                b[i * 3 + 2] = (uint8_t) ((v >> 16) & 0xff);
            }
        }

        return image;
    }

    void benchCabinetImages()
    {
        namespace L = CabinetImageLayout;
        const auto source = syntheticCabinet();

        // The result block is made inside the timed call, so its allocation counts in every run.
        const auto full48 = timeCalls ([&] { juce::MemoryBlock r; MainTraitement::buildCabinetImage48k (source, r); }, 30);
        const auto pos48 = timeCalls ([&] { juce::MemoryBlock r; MainTraitement::buildCabinetPosition48k (source, r, 3, 1); }, 200);
        const auto pos96 = timeCalls ([&] { juce::MemoryBlock r; MainTraitement::buildCabinetPosition96k (source, r, 3, 1); }, 200);
        // The sums work on a copy, which leaves source as it was built for the soxr run below.
        auto copy = source;
        const auto sums = timeCalls ([&] { MainTraitement::computeCabinetChecksums (copy); }, 100);

        // soxr HQ converting the same 64 first sections, as a yardstick.
        const auto* src = static_cast<const uint8_t*> (source.getData());
        std::vector<float> in (L::sectionSamples), out (L::sectionSamples);
        const auto quality = soxr_quality_spec (SOXR_HQ, 0);
        const auto soxr = timeCalls ([&]
        {
            for (int b = 0; b < L::numBlocks; ++b)
            {
                const uint8_t* s = src + L::headerSize + b * L::blockBytes;

                // The three bytes go into the upper 24 bits of the word, so the cast gives the
                // sign without further work. The bytes 00 00 40 become 0x40000000, about 0.5 after
                // the division.
                for (int i = 0; i < L::sectionSamples; ++i)
                    in[(size_t) i] = (float) ((int32_t) (((uint32_t) s[i * 3] << 8) | ((uint32_t) s[i * 3 + 1] << 16) | ((uint32_t) s[i * 3 + 2] << 24)) / 2147483632.0);

                size_t done = 0;
                soxr_oneshot (96000, 48000, 1, in.data(), in.size(), nullptr, out.data(), out.size(), &done, nullptr, &quality, nullptr);
            }
        }, 30);

        std::printf ("Cabinet images (median)\n");
        std::printf ("  full image at 48 kHz (64 blocks)   %8.2f ms   [target < 30 ms]   soxr HQ on the same blocks %.2f ms (ours x%.2f)\n",
                     median (full48), median (soxr), median (full48) / median (soxr));
        std::printf ("  position image at 48 kHz           %8.2f ms   [target < 3 ms]\n", median (pos48));
        std::printf ("  position image at 96 kHz           %8.3f ms   [target < 1 ms]\n", median (pos96));
        std::printf ("  full image sums at 96 kHz          %8.3f ms   [target < 3 ms]\n", median (sums));
    }

    //==============================================================================
    // User impulses

    juce::File writeRecording (const juce::File& folder, const char* extension, int bits, int channels, double rate)
    {
        // The name carries the bits, channels and rate, so no two recordings of the same folder
        // overwrite each other.
        const auto file = folder.getChildFile ("rec-" + juce::String (bits) + "-" + juce::String (channels) + "-"
                                               + juce::String ((int) rate) + extension);
        const int length = (int) rate / 2;
        juce::AudioBuffer<float> samples (channels, length);
        // The first 300 samples stay silent, so the impulse starts only after a stretch of
        // silence. The channel number shifts the phase below, which makes the two channels differ.
        samples.clear();

        for (int c = 0; c < channels; ++c)
            for (int i = 300; i < length; ++i)
                samples.setSample (c, i, (float) (0.9 * std::exp (-(i - 300) / 400.0) * std::sin (i * 0.3 + c)));

        std::unique_ptr<juce::AudioFormat> format;

        if (juce::String (extension) == ".wav")
            format = std::make_unique<juce::WavAudioFormat>();
        else
            format = std::make_unique<juce::AiffAudioFormat>();

        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), rate, (unsigned) channels, bits, {}, 0));

        if (writer != nullptr)
        {
            // The writer owns the stream once it has been created, so the pointer is let go here
            // to avoid a double deletion. Had creation failed, the stream would still be ours to
            // delete.
            stream.release();
            writer->writeFromAudioSampleBuffer (samples, 0, length);
        }

        // The writer is destroyed on return, which completes the file's header before the caller
        // reads it.
        return file;
    }

    juce::File writeKur (const juce::File& folder, const char* name, int kind, bool spectral)
    {
        constexpr int offset = 20;
        // The offset of 20 bytes is followed by three records of 6147 bytes, or by 1792 samples of
        // 3 bytes: 18461 or 5396 bytes in all. What is not written below stays 0.
        std::vector<uint8_t> bytes ((size_t) offset + (spectral ? 3 * 6147 : 1792 * 3), 0);
        bytes[0] = (uint8_t) kind;
        bytes[1] = offset;
        bytes[12] = spectral ? 0 : 1;

        // Writes the low 24 bits of v, lowest byte first.
        auto put = [&] (size_t at, int v) { bytes[at] = (uint8_t) v; bytes[at + 1] = (uint8_t) (v >> 8); bytes[at + 2] = (uint8_t) (v >> 16); };

        if (spectral)
        {
            for (int r = 0; r < 3; ++r)
            {
                // A record is 1024 values of 3 bytes, another 1024 from byte 3072, and one value
                // at 6144, which makes 6147 bytes. Record 1 starts at 20 + 6147 = 6167.
                const size_t base = (size_t) offset + (size_t) r * 6147;

                for (int k = 0; k < 1024; ++k)
                {
                    put (base + (size_t) k * 3, 3000000 + k * 1000);
                    // The phase of a pure delay in a 2048-point transform, in thousandths of a
                    // radian. The records have delays of 10, 50 and 90 samples; in the first, k =
                    // 1023 gives -31385.
                    put (base + 3072 + (size_t) k * 3, (int) (-2 * pi * k * (10 + r * 40) / 2048.0 * 1000));
                }

                put (base + 6144, 1000);
            }
        }
        else
        {
            for (int i = 0; i < 1792; ++i)
                put ((size_t) offset + (size_t) i * 3, (int) (5000000 * std::exp (-i / 100.0) * std::sin (i * 0.2)));
        }

        const auto file = folder.getChildFile (name);
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    void benchUserImpulses (MainTraitement& controller, const juce::File& folder)
    {
        folder.createDirectory();
        juce::Array<juce::File> files;

        // Gives 18 WAV and 12 AIFF recordings; the three files added after the loops bring the
        // list to 33.
        for (const char* extension : { ".wav", ".aiff" })
            for (int bits : { 16, 24, 32 })
                for (int channels : { 1, 2 })
                    for (double rate : { 44100.0, 48000.0, 96000.0 })
                        if (! (bits == 32 && juce::String (extension) == ".aiff")) // JUCE writes AIFF up to 24 bits
                            files.add (writeRecording (folder, extension, bits, channels, rate));

        files.add (writeKur (folder, "time.kur", 0, false));
        files.add (writeKur (folder, "spectral.kur", 1, true));
        files.add (writeKur (folder, "kind2.kur", 2, false));

        std::printf ("User impulse, file to image, ms over 200 runs   KR-404 p99 (median)   Vanta p99 (median)   JUCE reader alone p99   ratio of p99\n");
        double worst = 0.0, worstMedian = 0.0;

        for (const auto& file : files)
        {
            // Column 0 is KR-404 and column 1 Vanta, after the order of the loop below, which the
            // printed heading follows as well.
            double p[2] {}, m[2] {};
            int column = 0;

            for (auto family : { ProductFamily::kr404, ProductFamily::vanta })
            {
                const auto times = timeCalls ([&]
                {
                    juce::MemoryBlock image;
                    controller.buildUserImpulseImage (family, file, "Bench", image);
                }, 200);
                p[column] = p99 (times);
                // The column moves on here, after both figures of this family are stored.
                m[column++] = median (times);
            }

            worst = std::max ({ worst, p[0], p[1] });
            worstMedian = std::max ({ worstMedian, m[0], m[1] });
            // Stays 0 for the .kur files, which have no JUCE reader to compare with, and the ratio
            // is then printed as a dash.
            double reader = 0.0;

            if (file.getFileExtension() != ".kur")
            {
                reader = p99 (timeCalls ([&]
                {
                    // The manager is built and its formats registered in each run, so the
                    // yardstick covers everything from the file to the samples.
                    juce::AudioFormatManager manager;
                    manager.registerBasicFormats();
                    std::unique_ptr<juce::AudioFormatReader> r (manager.createReaderFor (file));

                    if (r != nullptr)
                    {
                        // One channel is enough here: the read below takes the left one only.
                        juce::AudioBuffer<float> all (1, (int) r->lengthInSamples);
                        r->read (&all, 0, (int) r->lengthInSamples, 0, true, false);
                    }
                }, 200));
            }

            // The strings made in the arguments live until the whole call has ended, so their raw
            // pointers stay valid while printf reads them.
            std::printf ("  %-44s %7.3f (%6.3f)     %7.3f (%6.3f)   %10.3f            %s\n", file.getFileName().toRawUTF8(),
                         p[0], m[0], p[1], m[1], reader,
                         reader > 0 ? juce::String ("x" + juce::String (std::max (p[0], p[1]) / reader, 2)).toRawUTF8() : "-");
        }

        std::printf ("  worst p99 %.3f ms, worst median %.3f ms   [target: p99 < 5 ms]\n", worst, worstMedian);
    }
}

int main()
{
    char folderPattern[] = "/tmp/corvane-signal-bench-XXXXXX";

    if (mkdtemp (folderPattern) == nullptr)
        return 1;

    const juce::File folder (folderPattern);
    ::setenv ("CORVANE_DATA_DIR", folderPattern, 1);
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    rule();
    std::printf ("Real FFT, inverse and rescale, against FFTW (FFTW_MEASURE); error against FFTW in double, relative to the peak\n");
    {
        // The transforms are set up before benchFft starts its clock, so their construction is not
        // in the figures.
        Fix_2048_FFT fix;
        FFTReal<double> d2048 (2048);
        FFTReal<float> f16384 (16384);
        benchFft<float> ("Fix_2048_FFT (float, 2048)", fix, true);
        benchFft<double> ("FFTReal<double> 2048", d2048, true);
        benchFft<float> ("FFTReal<float> 16384", f16384, true);
    }
    rule();
    benchResamplers();
    rule();
    benchCabinetImages();
    rule();
    {
        // Only the user impulses need a controller; the cabinet builders above are static. It is
        // deleted before the message manager.
        auto* controller = createMainTraitement();
        benchUserImpulses (*controller, folder.getChildFile ("fixtures"));
        deleteMainTraitement();
    }
    rule();

    juce::MessageManager::deleteInstance();
    folder.deleteRecursively();
    return 0;
}
