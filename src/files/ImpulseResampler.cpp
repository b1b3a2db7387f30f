/*
 * Resamples a block of floats through libresample. prepare() fixes the lengths and the ratio; each
 * process() call then copies a cached converter design, feeds it the input until the output is
 * full or nothing more comes, and copies the result back. The result is collected in mOutput
 * because the caller's buffer still holds unread input meanwhile. The design cache is shared by
 * all instances and guarded by a lock.
 */
#include "files/ImpulseResampler.h"

#include <libresample.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace
{
    /** One designed converter per ratio, never used to convert: only copied. */
    class ConverterCache
    {
    public:
        ~ConverterCache()
        {
            for (auto& entry : designs)
                if (entry.second != nullptr)
                    resample_close (entry.second);
        }

        void* copyFor (double ratio)
        {
            // Held across lookup, design and copy, so two threads asking for a new ratio design it
            // once.
            std::lock_guard<std::mutex> lock (mutex);
            auto found = designs.find (ratio);

            // A refused ratio is kept as null, so it is not tried again.
            if (found == designs.end())
                found = designs.emplace (ratio, resample_open (1, ratio, ratio)).first;

            return found->second != nullptr ? resample_dup (found->second) : nullptr;
        }

    private:
        std::mutex mutex;
        std::map<double, void*> designs;
    };

    ConverterCache& getConverterCache()
    {
        static ConverterCache cache;
        return cache;
    }
}

ImpulseResampler::ImpulseResampler() = default;

ImpulseResampler::~ImpulseResampler()
{
    closeConverter();
}

void* ImpulseResampler::openConverter (double ratio)
{
    // The negated test refuses NaN too, which as a map key would break the ordering.
    if (! (ratio > 0.0) || ! std::isfinite (ratio))
        return nullptr;

    return getConverterCache().copyFor (ratio);
}

void ImpulseResampler::closeConverter()
{
    if (mConverter != nullptr)
        resample_close (mConverter);

    mConverter = nullptr;
}

void ImpulseResampler::prepare (double sourceRate, double destinationRate, int inputLength, int outputLength)
{
    closeConverter();
    mInputLength = std::max (0, inputLength);
    mRatio = (sourceRate > 0.0 && destinationRate > 0.0) ? destinationRate / sourceRate : 0.0;

    outputLength = std::max (0, outputLength);

    if (outputLength != mOutputLength || mOutput == nullptr)
    {
        mOutput = std::make_unique<float[]> ((size_t) std::max (1, outputLength));
        mOutputLength = outputLength;
    }
}

void ImpulseResampler::process (float* buffer)
{
    if (buffer == nullptr || mOutputLength == 0)
        return;

    std::fill (mOutput.get(), mOutput.get() + mOutputLength, 0.0f);

    // Every call starts from a converter in its initial state, as a fresh one would be.
    closeConverter();
    mConverter = openConverter (mRatio);

    if (mConverter != nullptr && mInputLength > 0)
    {
        // Caps the output of one call, not the total: 1000 samples at ratio 1.0884 allow 1098.
        const int limit = (int) (mInputLength * mRatio + 10.0);
        int produced = 0;
        int consumed = 0;

        // Stops when the output is full, too: the converter cannot make progress then.
        while (produced < mOutputLength)
        {
            int used = 0;
            const int room = std::min (mOutputLength - produced, limit);
            const int count = resample_process (mConverter, mRatio,
                                                buffer + consumed, mInputLength - consumed, 1, &used,
                                                mOutput.get() + produced, room);

            if (count < 0)
                break;

            produced += count;
            consumed += used;

            // No output alone does not end the loop, as the converter may only have taken in
            // input; it ends when the input is used up or none was taken.
            if (count == 0 && (consumed >= mInputLength || used == 0))
                break;
        }
    }

    std::copy (mOutput.get(), mOutput.get() + mOutputLength, buffer);
}
