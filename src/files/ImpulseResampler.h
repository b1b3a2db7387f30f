#pragma once

#include <memory>

/** Converts one block of float samples from one rate to another in place, with
    libresample's high-quality converter. The converter of a ratio is designed once per
    process and copied for each conversion: the design is the costly part, and a copy
    converts exactly as a freshly opened converter does. */
class ImpulseResampler
{
public:
    ImpulseResampler();
    ~ImpulseResampler();

    ImpulseResampler (const ImpulseResampler&) = delete;
    ImpulseResampler& operator= (const ImpulseResampler&) = delete;

    /** Stores the lengths and the ratio (destination / source) and forgets the converter.
        Rates must be positive: otherwise process() writes zeros. */
    void prepare (double sourceRate, double destinationRate, int inputLength, int outputLength);

    /** Converts the first input-length samples and writes output-length samples back;
        the buffer must hold max (input length, output length) floats. Output past what
        the converter produced is zero. */
    void process (float* buffer);

    int getInputLength() const noexcept { return mInputLength; }
    int getOutputLength() const noexcept { return mOutputLength; }
    double getRatio() const noexcept { return mRatio; }

    /** A fresh converter for a ratio, copied from the designed one (null for a ratio the
        library refuses). Close it with resample_close. */
    static void* openConverter (double ratio);

private:
    void closeConverter();

    void* mConverter = nullptr;
    int mInputLength = 0;
    int mOutputLength = 0;
    double mRatio = 0.0;
    std::unique_ptr<float[]> mOutput;
};
