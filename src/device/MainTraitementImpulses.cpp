/*
 * Turns a recording or a ".kur" file into a user impulse image, passes it on for sending, and
 * keeps the sorted list of names in the impulse folder. Both kinds of file end up as
 * U::bufferSamples floats, which are scaled to 24-bit blocks, each followed by its sums, behind a
 * header whose own sums are written last. The product family decides the number of blocks, their
 * length and whether the samples stay at 96 kHz or go to 48 kHz. Spectral ".kur" records are
 * converted in the controller's FFT and cabinet work buffers, so mSignalLock must be held around
 * readKur.
 */
#include "device/MainTraitement.h"

#include "device/ImageLayouts.h"
#include "device/Log.h"
#include "device/UserImpulseImages.h"
#include "device/ProductType.h"
#include "files/FolderListing.h"
#include "files/ImageSums.h"
#include "files/ImpulseResampler.h"
#include "files/RegularFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace U = UserImpulseLayout;

namespace
{
    using namespace UserImpulseImages;

    constexpr int minRecordingRate = 8000;
    constexpr int maxRecordingRate = 384000;
    // At the highest rate this allows 20 * 384,000 = 7,680,000 frames, which keeps the length well
    // inside the int that the read call takes.
    constexpr double maxRecordingSeconds = 20.0;
    // Just enough to reach byte 12, which tells time samples from spectral records.
    constexpr int kurHeaderBytes = 13;
    constexpr double fullScale = 8388607.0; // 2^23 - 1
    constexpr unsigned int maxRecordingChannels = 8;

    /** Sample sizes and channel counts the library's readers can step through: with a
        sample size of 0 they divide by zero, with thousands of channels they read no
        frame per step and never finish. */
    bool hasReadableLayout (const juce::AudioFormatReader& reader)
    {
        const auto bits = reader.bitsPerSample;
        // Floating-point data must be 32 bits wide because the samples are later copied out bit
        // for bit as floats.
        const bool bitsOk = reader.usesFloatingPointData ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
        return bitsOk && reader.numChannels <= maxRecordingChannels;
    }

    // Little-endian 24-bit value with its sign. The bytes go into the top of a 32-bit word, and
    // the shift back down by 8 copies the sign bit: FF FF FF becomes FFFFFF00 and then -1.
    int32_t read24 (const uint8_t* p) noexcept
    {
        return (int32_t) (((uint32_t) p[0] << 8) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 24)) >> 8;
    }

    // Reads and writes U::bufferSamples floats whatever the two rates are, so the buffer must hold
    // that many.
    void resampleInPlace (float* buffer, double sourceRate, double destinationRate)
    {
        ImpulseResampler resampler;
        resampler.prepare (sourceRate, destinationRate, U::bufferSamples, U::bufferSamples);
        resampler.process (buffer);
    }

    /** Reads bytes [offset, offset + count) of a stream, or fails when the file is shorter. */
    bool readRange (juce::InputStream& in, juce::int64 offset, void* destination, int count)
    {
        return in.setPosition (offset) && in.read (destination, count) == count;
    }

    /** Where a WAV ("data") or AIFF ("SSND") file's samples begin, by a walk over its chunks;
        -1 when the walk finds no such chunk within the file. */
    juce::int64 findSampleDataStart (juce::InputStream& in, bool aiff)
    {
        // Bounds the walk, so a file made of countless tiny chunks still ends it.
        constexpr int maxChunks = 4096;
        const auto fileSize = in.getTotalLength();
        char id[4] {};

        auto readSize = [&in, aiff]
        {
            // Sizes are unsigned 32-bit numbers, big-endian in AIFF and little-endian in WAV.
            // Without the unsigned step a size of 2^31 or more would turn negative and send the
            // walk backwards.
            return (juce::int64) (juce::uint32) (aiff ? in.readIntBigEndian() : in.readInt());
        };

        // The first chunk follows 12 bytes: the container's id, its size and its form type.
        if (! in.setPosition (12))
            return -1;

        for (int i = 0; i < maxChunks && in.getPosition() + 8 <= fileSize; ++i)
        {
            if (in.read (id, 4) != 4)
                return -1;

            const auto size = readSize();
            const auto body = in.getPosition();

            // An SSND body opens with a 4-byte offset and a 4-byte block size, and the samples
            // start that offset past them: a body at 54 with offset 0 gives 62. A WAV chunk's
            // samples start at the body itself.
            if (std::memcmp (id, aiff ? "SSND" : "data", 4) == 0)
                return aiff ? body + 8 + (juce::int64) (juce::uint32) in.readIntBigEndian() : body;

            // Chunks are padded to an even length that the size leaves out, so a chunk of 5 bytes
            // is stepped over as 6.
            if (! in.setPosition (body + size + (size & 1)))
                return -1;
        }

        return -1;
    }

    /** The ".kur" reader: time samples, or one spectral record turned into samples. */
    juce::Result readKur (const juce::File& file, float* buffer, int record, bool resample,
                          Fix_2048_FFT& fft, CabinetDspState& dsp, float* fftOutput)
    {
        juce::String why;
        const auto stream = RegularFile::open (file, &why);

        if (stream == nullptr)
            return refuse (file, why);

        auto& in = *stream;
        uint8_t header[kurHeaderBytes];

        if (! readRange (in, 0, header, kurHeaderBytes))
            return refuse (file, "truncated (the header is incomplete)");

        // One byte holds the start of the data, so it lies between 0 and 255.
        const int dataOffset = header[1];
        std::array<float, U::bufferSamples> samples {};

        // In the time form the record number plays no part: each record asked for yields the same
        // samples.
        if (header[12] != 0)
        {
            std::array<uint8_t, U::bufferSamples * 3> bytes;

            if (! readRange (in, dataOffset, bytes.data(), (int) bytes.size()))
                return refuse (file, "truncated (the samples run past the end)");

            for (int i = 0; i < U::bufferSamples; ++i)
                samples[(size_t) i] = (float) read24 (bytes.data() + i * 3) / 8388608.0f;
        }
        else
        {
            std::vector<uint8_t> bytes ((size_t) U::kurRecordBytes);

            // Records lie back to back, so record 2 starts 2 * kurRecordBytes past the data
            // offset. The product is taken in 64 bits.
            if (! readRange (in, dataOffset + (juce::int64) record * U::kurRecordBytes, bytes.data(), U::kurRecordBytes))
                return refuse (file, "truncated (record " + juce::String (record) + " lies past the end)");

            const uint8_t* magnitudes = bytes.data();
            const uint8_t* phases = bytes.data() + U::kurSpectrumValues * 3;
            // The divisor for the phases is stored in the three bytes after both value tables.
            const int32_t scale = read24 (bytes.data() + 2 * U::kurSpectrumValues * 3);

            if (scale == 0)
                return refuse (file, "unreadable (its phase scale is 0)");

            for (int k = 0; k < U::kurSpectrumValues; ++k)
            {
                dsp.workingMagnitude[(size_t) k] = 1.2f * (float) read24 (magnitudes + k * 3) / 8388608.0f;
                dsp.workingPhase[(size_t) k] = (float) read24 (phases + k * 3) / (float) scale;
            }

            // The work arrays have one value more than the record supplies. They are shared
            // between calls, so without this the last bin would keep whatever an earlier use left
            // there.
            dsp.workingMagnitude[U::kurSpectrumValues] = 0.0f;
            dsp.workingPhase[U::kurSpectrumValues] = 0.0f;
            dsp.toComplexSpectrum();
            fft.inverse (dsp.complexSpectrum.data(), fftOutput);
            fft.rescale (fftOutput);
            std::copy (fftOutput, fftOutput + U::bufferSamples, samples.begin());
        }

        if (resample)
            resampleInPlace (samples.data(), 96000.0, 48000.0);

        // The caller's buffer is touched only here, so a refused file leaves it unchanged.
        std::copy (samples.begin(), samples.end(), buffer);
        return juce::Result::ok();
    }

    /** Samples of a block as 24-bit values, the loudest at full scale, then the block's sums. */
    bool writeImpulseBlock (const float* samples, int count, uint8_t* block, RunningSums& dataSums)
    {
        const bool audible = writeScaledSamples (samples, count, fullScale, block);
        writeBlockSums (block, (size_t) count * 3, dataSums);
        return audible;
    }
}

// Reads the first channel, finds where the sound starts, divides by the peak of the whole
// recording and resamples if the rates differ. The buffer must hold U::bufferSamples floats and is
// written only once every check has passed.
juce::Result MainTraitement::readImpulseAudioFile (const juce::File& file, float* buffer, int targetRate)
{
    const auto extension = file.getFileExtension();

    if (! isRecordingExtension (extension))
        return refuse (file, "unsupported (extension \"" + extension + "\")");

    juce::String why;
    auto stream = RegularFile::open (file, &why);

    if (stream == nullptr)
        return refuse (file, why);

    std::unique_ptr<juce::AudioFormat> format;

    if (extension == ".wav")
        format = std::make_unique<juce::WavAudioFormat>();
    else
        format = std::make_unique<juce::AiffAudioFormat>();

    // The stream's ownership moves to the format here; the true argument has it deleted if no
    // reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));

    // A reader with no channels passes this test so that it is reported as empty further down.
    if (reader == nullptr || (reader->numChannels > 0 && ! hasReadableLayout (*reader)))
        return refuse (file, "unsupported (no reader accepts it)");

    const double rate = reader->sampleRate;

    // Written as a negated range so that a rate that is not a number is refused too.
    if (! (rate >= minRecordingRate && rate <= maxRecordingRate))
        return refuse (file, "unsupported (sample rate " + juce::String (rate) + " Hz is outside 8 to 384 kHz)");

    const auto length = reader->lengthInSamples;

    if (length <= 0 || reader->numChannels == 0)
        return refuse (file, "empty (no samples)");

    if ((double) length > maxRecordingSeconds * rate)
        return refuse (file, "too long (over 20 seconds)");

    // The reader fills samples the file lacks with silence: a file cut short is refused, not
    // sent as an impulse that ends in zeros.
    {
        // A second stream is opened because the reader owns the first one and moves its position.
        const auto in = RegularFile::open (file);
        // For example, 24-bit stereo takes 2 * 3 = 6 bytes per frame.
        const auto bytesPerFrame = (juce::int64) reader->numChannels * (juce::int64) (reader->bitsPerSample / 8);
        const auto dataStart = in != nullptr ? findSampleDataStart (*in, extension != ".wav") : -1;

        // A file that could not be reopened has a start of -1, so the first test ends the
        // condition before the null stream is used.
        if (dataStart < 0 || dataStart + length * bytesPerFrame > in->getTotalLength())
            return refuse (file, "truncated (the samples run past the end)");
    }

    // Integer data comes left-justified in 32 bits; floating-point data as the floats' bits.
    std::vector<int> data ((size_t) length, 0);
    // With a single destination only the first channel is kept, and the others are not mixed in.
    int* channels[1] = { data.data() };

    if (! reader->read (channels, 1, 0, (int) length, false))
        return refuse (file, "missing or unreadable");

    const bool isFloat = reader->usesFloatingPointData;
    const auto valueAt = [&] (juce::int64 i) -> double
    {
        if (isFloat)
        {
            float f;
            std::memcpy (&f, &data[(size_t) i], sizeof (f));
            return (double) f;
        }

        return (double) data[(size_t) i];
    };

    double peak = 0.0;

    for (juce::int64 i = 0; i < length; ++i)
    {
        const double v = valueAt (i);

        // A NaN would slip through the comparisons below, and an infinite peak would ruin the
        // scaling.
        if (! std::isfinite (v))
            return refuse (file, "unreadable (its samples are not numbers)");

        peak = std::max (peak, std::abs (v));
    }

    // The samples are divided by the peak later, so it must not be zero.
    if (peak == 0.0)
        return refuse (file, "empty (all samples are zero)");

    // A tenth of the peak marks the start of the sound; integer data drops the remainder, so a
    // peak of 105 gives 10. The peak itself reaches the threshold, so the search below stops
    // before the end.
    const double threshold = isFloat ? (double) ((float) peak / 10.0f) : (double) ((juce::int64) peak / 10);
    juce::int64 onset = 0;

    while (onset < length && std::abs (valueAt (onset)) < threshold)
        ++onset;

    // When the sound starts too late to fill the buffer, the recording is taken from its beginning
    // instead. With 1,792 buffer samples, a length of 2,000 and an onset of 300 give 2,092, so the
    // onset goes back to 0.
    if (onset + U::bufferSamples >= length)
        onset = 0;

    // The peak comes from the whole recording, so a buffer that misses the loudest sample stays
    // below 1. Samples past the end are zero.
    for (int k = 0; k < U::bufferSamples; ++k)
        buffer[k] = (onset + k < length) ? (float) (valueAt (onset + k) / peak) : 0.0f;

    if ((int) rate != targetRate)
        resampleInPlace (buffer, rate, targetRate);

    return juce::Result::ok();
}

// Returns 0 on success and 1 on failure, dropping the reason. It takes mSignalLock itself for the
// shared work buffers.
int MainTraitement::readKurImpulse (const juce::File& file, float* buffer, int record, bool resample)
{
    const juce::ScopedLock sl (mSignalLock);
    return readKur (file, buffer, record, resample, *mFft, mCabinetDsp[0], mFftBuffers[0].get()).wasOk() ? 0 : 1;
}

// Gathers the samples for each block first and builds the image afterwards in a local block, so
// the caller's image changes only on success.
juce::Result MainTraitement::buildUserImpulseImage (ProductFamily family, const juce::File& file,
                                                    const juce::String& name, juce::MemoryBlock& image)
{
    if (family == ProductFamily::none)
        return refuse (file, "unsupported (no unit family)");

    const bool kr = family == ProductFamily::kr404;
    const int numBlocks = kr ? U::krBlocks : 1;
    const int blockSamples = kr ? U::krBlockSamples : U::vantaBlockSamples;
    const int imageSize = kr ? U::krImageSize : U::vantaImageSize;

    if (! file.existsAsFile())
        return refuse (file, "missing or unreadable");

    std::array<std::array<float, U::bufferSamples>, U::krBlocks> buffers {};
    const auto extension = file.getFileExtension();
    bool silentByDesign = false;

    if (extension == ".kur")
    {
        int kind = 0;
        auto kindRead = readKurKind (file, kind);

        if (kindRead.failed())
            return kindRead;

        // The buffers keep their zeros, and the flag lets the silent image past the check for
        // sound.
        if (kind == 2)
        {
            silentByDesign = true;
        }
        else
        {
            // Held across all records, since each one overwrites the same FFT and cabinet buffers.
            // readKur is called directly so that its own error text reaches the caller.
            const juce::ScopedLock sl (mSignalLock);

            for (int r = 0; r < numBlocks; ++r)
            {
                auto result = readKur (file, buffers[(size_t) r].data(), r, ! kr,
                                       *mFft, mCabinetDsp[0], mFftBuffers[0].get());

                if (result.failed())
                    return result;
            }
        }
    }
    else if (isRecordingExtension (extension))
    {
        auto result = readImpulseAudioFile (file, buffers[0].data(), kr ? 96000 : 48000);

        if (result.failed())
            return result;

        // A recording holds a single impulse, so every further block gets a copy of it.
        for (int r = 1; r < numBlocks; ++r)
            buffers[(size_t) r] = buffers[0];
    }
    else
    {
        return refuse (file, "unsupported (extension \"" + extension + "\")");
    }

    juce::MemoryBlock built ((size_t) imageSize, true);
    auto* out = static_cast<uint8_t*> (built.getData());
    writeHeader (name, out);

    RunningSums dataSums;
    bool audible = false;

    for (int r = 0; r < numBlocks; ++r)
    {
        // Each block takes three bytes per sample plus 4 for its sums, so block 2 starts two such
        // strides past the header.
        uint8_t* block = out + U::headerSize + r * (blockSamples * 3 + 4);
        // The write stands left of the || so that later blocks are still written once one has been
        // found audible.
        audible = writeImpulseBlock (buffers[(size_t) r].data(), blockSamples, block, dataSums) || audible;
    }

    if (! audible && ! silentByDesign)
        return refuse (file, "empty (no sound in its impulse)");

    // Must follow the loop, because dataSums is complete only after the last block.
    writeHeaderSums (out, U::headerSize, dataSums);
    image = std::move (built);
    return juce::Result::ok();
}

// Builds the image and hands it to send; a failed build is logged and returned, and nothing is
// sent.
static juce::Result sendUserImpulse (MainTraitement& controller, ProductFamily family, int kind,
                                     const juce::File& file, int destinationA, int destinationB,
                                     const juce::String& name, bool direct)
{
    juce::MemoryBlock image;
    auto result = controller.buildUserImpulseImage (family, file, name, image);

    if (result.failed())
    {
        writeLogLine (result.getErrorMessage());
        return result;
    }

    return send (image, file, kind, destinationA, destinationB, name, direct);
}

juce::Result MainTraitement::writeUserImpulseKR (int kind, const juce::File& file, int destinationA,
                                                 int destinationB, const juce::String& name, bool direct)
{
    return sendUserImpulse (*this, ProductFamily::kr404, kind, file, destinationA, destinationB, name, direct);
}

juce::Result MainTraitement::writeUserImpulse (int kind, const juce::File& file, int destinationA,
                                               int destinationB, const juce::String& name, bool direct)
{
    return sendUserImpulse (*this, ProductFamily::vanta, kind, file, destinationA, destinationB, name, direct);
}

void MainTraitement::scanUserImpulseFolder()
{
    juce::StringArray names;

    for (const auto& entry : FolderListing::findChildFiles (mUserImpulseFolder, juce::File::findFiles))
        if (isImpulseExtension (entry.getFileExtension()))
            names.add (entry.getFileName());

    // A directory listing's order is arbitrary here; menus must not reshuffle between scans.
    names.sort (true);

    // The cut comes after the sort, so when there are too many files the first names in order are
    // kept.
    const int count = std::min (names.size(), (int) maxUserImpulseNames);

    // Goes through every slot, not just the filled ones, so names from a longer earlier scan are
    // cleared.
    for (int i = 0; i < maxUserImpulseNames; ++i)
        mUserImpulseNames.set (i, i < count ? names[i] : juce::String());

    mUserImpulseNameCount = count;
}
