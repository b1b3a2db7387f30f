/*
 * Builds small recordings and ".kur" files with a known spike, has the controller turn them into
 * user impulse images, and checks the result down to single bytes. The writers put the spike at a
 * chosen sample, so blockSamples and loudestIndex can tell whether it landed in the right place at
 * full scale. expectWellFormed joins those checks for a normal image; silent and damaged input
 * gets only the checks that still hold for it. Further tests cover refusals, the cutting of names
 * and the folder scan.
 */
#include "support/ControllerFixture.h"

#include "device/FileNames.h"
#include "device/ImageLayouts.h"
#include "device/ImageSumChecks.h"
#include "device/ProductType.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <random>

namespace U = UserImpulseLayout;
using namespace ImageSumChecks;

namespace
{
    constexpr double pi = 3.14159265358979323846;

    // One form for writeRecording. The extension carries its dot: ".wav" selects WAV, anything
    // else AIFF or, at 32 bits, AIFF-C.
    struct Recording
    {
        const char* extension;
        int bits;
        int channels;
        double rate;
    };

    /** JUCE writes AIFF up to 24 bits: 32-bit float samples go into an AIFF-C "fl32" file by hand. */
    void writeFloatAifc (const juce::File& file, const juce::AudioBuffer<float>& samples, double rate)
    {
        juce::MemoryOutputStream comm, body;
        const int channels = samples.getNumChannels(), frames = samples.getNumSamples();
        comm.writeShortBigEndian ((short) channels);
        comm.writeIntBigEndian (frames);
        comm.writeShortBigEndian (32);

        // The rate as an 80-bit extended float.
        const auto whole = (uint64_t) rate;
        // Finds the highest set bit, so the rate must be at least 1 for the loop to end. For
        // 44,100 that is bit 15: the exponent field becomes 16383 + 15 = 16398, and the mantissa
        // is shifted left by 48 so that its top bit sits in bit 63, since this format stores the
        // leading one.
        int exponent = 63;

        while ((whole >> exponent) == 0)
            --exponent;

        comm.writeShortBigEndian ((short) (16383 + exponent));
        comm.writeInt64BigEndian ((juce::int64) (whole << (63 - exponent)));
        comm.write ("fl32", 4);
        // An empty compression name: a zero length byte and a pad byte, which keeps the chunk at
        // an even 24 bytes.
        comm.writeByte (0);
        comm.writeByte (0);

        juce::MemoryOutputStream ssnd;
        ssnd.writeIntBigEndian (0);
        ssnd.writeIntBigEndian (0);

        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                ssnd.writeFloatBigEndian (samples.getSample (c, i));

        body.write ("AIFC", 4);
        body.write ("FVER", 4);
        body.writeIntBigEndian (4);
        body.writeIntBigEndian ((int) 0xA2805140);
        body.write ("COMM", 4);
        body.writeIntBigEndian ((int) comm.getDataSize());
        body << comm.getMemoryBlock();
        body.write ("SSND", 4);
        body.writeIntBigEndian ((int) ssnd.getDataSize());
        body << ssnd.getMemoryBlock();

        juce::MemoryOutputStream wholeFile;
        wholeFile.write ("FORM", 4);
        // The size counts the "AIFC" type and the chunks but not the eight bytes of "FORM" and the
        // size itself, so the body must be complete first.
        wholeFile.writeIntBigEndian ((int) body.getDataSize());
        wholeFile << body.getMemoryBlock();
        EXPECT_TRUE (file.replaceWithData (wholeFile.getData(), wholeFile.getDataSize()));
    }

    /** Silence, then a spike of the given sign and a small decaying ring; channel 1 and up
        carry a louder tone that must be ignored. */
    juce::File writeRecording (const juce::File& folder, const Recording& r, float spike, int length = 4000,
                               int spikeAt = 300, float scale = 1.0f)
    {
        // The name leaves out length, position and scale: two calls that differ only in those
        // write the same file, and the second replaces the first. A zero spike counts as "n".
        const auto file = folder.getChildFile (juce::String ("rec-") + juce::String (r.bits) + "-" + juce::String (r.channels)
                                               + "-" + juce::String ((int) r.rate) + (spike > 0 ? "p" : "n") + r.extension);
        file.deleteFile();
        juce::AudioBuffer<float> samples (r.channels, length);
        samples.clear();

        // The ring stays below 0.05 of full scale, far under the spikes used here, so the spike
        // alone sets the gain. A scale of zero silences channel 0.
        for (int i = spikeAt + 1; i < length; ++i)
            samples.setSample (0, i, scale * 0.05f * (float) (std::exp (-(i - spikeAt) / 200.0) * std::sin (i * 0.3)));

        samples.setSample (0, spikeAt, scale * spike);

        for (int c = 1; c < r.channels; ++c)
            for (int i = 0; i < length; ++i)
                samples.setSample (c, i, 0.99f * (float) std::sin (i * 0.01));

        if (juce::String (r.extension) != ".wav" && r.bits == 32)
        {
            writeFloatAifc (file, samples, r.rate);
            return file;
        }

        std::unique_ptr<juce::AudioFormat> format;

        if (juce::String (r.extension) == ".wav")
            format = std::make_unique<juce::WavAudioFormat>();
        else
            format = std::make_unique<juce::AiffAudioFormat>();

        auto stream = file.createOutputStream();
        EXPECT_NE (nullptr, stream);
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), r.rate, (unsigned) r.channels,
                                                                                  r.bits, {}, 0));
        EXPECT_NE (nullptr, writer) << file.getFileName();

        if (writer != nullptr)
        {
            // The writer owns the stream once it exists, so the unique_ptr must let go or the
            // stream would be deleted twice. If no writer was made, the unique_ptr still closes
            // the file. The header is final only when the writer is destroyed on return.
            stream.release();
            writer->writeFromAudioSampleBuffer (samples, 0, length);
        }

        return file;
    }

    // Stores the low 24 bits in two's complement, lowest byte first: -4,000,000 is 0xC2F700 and
    // becomes 00 F7 C2. Higher bits are dropped, so the value must lie within -8,388,608 to
    // 8,388,607.
    void put24 (std::vector<uint8_t>& bytes, size_t offset, int value)
    {
        bytes[offset] = (uint8_t) (value & 0xff);
        bytes[offset + 1] = (uint8_t) ((value >> 8) & 0xff);
        bytes[offset + 2] = (uint8_t) ((value >> 16) & 0xff);
    }

    // Where the samples or records begin. It is also stored in byte 1 of the header, so it must
    // fit in one byte, and it must stay above 12, the offset of the form byte.
    constexpr int kurDataOffset = 20;

    /** A time-form ".kur": a spike of -4,000,000 at sample 10 and a small tail. */
    std::vector<uint8_t> timeKur (int kind = 0)
    {
        std::vector<uint8_t> bytes ((size_t) kurDataOffset + U::bufferSamples * 3, 0);
        // Byte 0 is the kind, byte 1 the data offset and byte 12 the form: 1 for time samples, 0
        // for spectral records.
        bytes[0] = (uint8_t) kind;
        bytes[1] = kurDataOffset;
        bytes[12] = 1;

        for (int i = 11; i < 200; ++i)
            put24 (bytes, (size_t) kurDataOffset + (size_t) i * 3, (int) (300000 * std::sin (i * 0.2) * std::exp (-i / 40.0)));

        // Byte 30 is sample 10 at three bytes each. The tail stays under 300,000, so this sample
        // sets the gain.
        put24 (bytes, (size_t) kurDataOffset + 30, -4000000);
        return bytes;
    }

    // The delays differ per record, so a record that lands in the wrong block shows up in the
    // peak's position. spectralKur indexes this table by record, which limits it to three records.
    constexpr int spectralDelays[] = { 5, 50, 200 };
    // Phases are stored as radians times this factor. The steepest, bin 1,023 at a delay of 200,
    // is about -627.7 radians or -627,700, well inside 24 bits.
    constexpr int phaseScale = 1000;

    /** A spectral ".kur" whose record r is a flat spectrum delayed by spectralDelays[r]. */
    std::vector<uint8_t> spectralKur (int records = 3, int scale = phaseScale)
    {
        std::vector<uint8_t> bytes ((size_t) kurDataOffset + (size_t) records * U::kurRecordBytes, 0);
        bytes[0] = 1;
        bytes[1] = kurDataOffset;
        bytes[12] = 0;

        for (int r = 0; r < records; ++r)
        {
            // A record holds 1,024 magnitudes, then 1,024 phases from byte 3,072, then the phase
            // scale at byte 6,144, all as 24-bit values.
            const size_t base = (size_t) kurDataOffset + (size_t) r * U::kurRecordBytes;

            for (int k = 0; k < 1024; ++k)
            {
                put24 (bytes, base + (size_t) k * 3, 4000000);
                // A phase that falls evenly with the bin is a pure delay: -2 pi k d / 2048 puts
                // the impulse at sample d of a 2,048-point transform. The factor is phaseScale
                // even when the scale argument differs, so passing 0 changes only the stored
                // field.
                put24 (bytes, base + 3072 + (size_t) k * 3, (int) std::lround (-2 * pi * k * spectralDelays[r] / 2048.0 * phaseScale));
            }

            put24 (bytes, base + 6144, scale);
        }

        return bytes;
    }

    juce::File writeBytes (const juce::File& file, const std::vector<uint8_t>& bytes)
    {
        file.deleteFile();
        // An empty vector needs create(), because replaceWithData deletes the file when it is
        // given no bytes.
        EXPECT_TRUE (bytes.empty() ? file.create().wasOk() : file.replaceWithData (bytes.data(), bytes.size()));
        return file;
    }

    /** A time-form ".kur" whose samples are all zero. */
    std::vector<uint8_t> silentTimeKur()
    {
        // The header is a valid kind 0 time form, so a refusal as "empty" can come only from the
        // samples. A kind 2 file, in contrast, is accepted and gives a silent image.
        std::vector<uint8_t> bytes ((size_t) kurDataOffset + U::bufferSamples * 3, 0);
        bytes[1] = kurDataOffset;
        bytes[12] = 1;
        return bytes;
    }

    std::vector<uint8_t> toVector (const juce::MemoryBlock& block)
    {
        const auto* p = static_cast<const uint8_t*> (block.getData());
        return std::vector<uint8_t> (p, p + block.getSize());
    }

    // The image layout of one family; size is the whole image in bytes, header and sums included.
    struct Shape { int blocks, samples; size_t size; };

    Shape shapeOf (ProductFamily family)
    {
        return family == ProductFamily::kr404 ? Shape { 3, U::krBlockSamples, (size_t) U::krImageSize }
                                              : Shape { 1, U::vantaBlockSamples, (size_t) U::vantaImageSize };
    }

    // Each block is its 24-bit samples followed by four bytes of sums, so block n starts n x
    // (samples x 3 + 4) bytes after the header. Nothing is checked against the image size here.
    const uint8_t* blockSamples (const std::vector<uint8_t>& image, ProductFamily family, int block)
    {
        return image.data() + U::headerSize + block * (shapeOf (family).samples * 3 + 4);
    }

    // Compares magnitudes, so a negative spike counts too. Of equally loud samples the first wins,
    // and an all-zero block gives 0.
    int loudestIndex (const std::vector<uint8_t>& image, ProductFamily family, int block)
    {
        const uint8_t* b = blockSamples (image, family, block);
        int loudest = 0;

        for (int i = 1; i < shapeOf (family).samples; ++i)
            if (std::abs (sample24 (b + i * 3)) > std::abs (sample24 (b + loudest * 3)))
                loudest = i;

        return loudest;
    }

    /** Size, header, name, every sum, and each block's loudest sample at full scale. */
    void expectWellFormed (const std::vector<uint8_t>& image, ProductFamily family, const juce::String& name)
    {
        const auto shape = shapeOf (family);
        // Stops on a wrong size, since the checks below read at fixed offsets. An ASSERT leaves
        // only this helper; the calling test goes on.
        ASSERT_EQ (shape.size, image.size());
        EXPECT_EQ (0x02, image[0]);
        EXPECT_EQ (0x5F, image[1]);
        EXPECT_EQ (name, juce::String::fromUTF8 (reinterpret_cast<const char*> (image.data() + 2)));

        for (int i = 60; i < 92; ++i)
            ASSERT_EQ (0, image[(size_t) i]) << i;

        expectValidImage (image, U::headerSize, shape.samples * 3, shape.blocks);

        for (int b = 0; b < shape.blocks; ++b)
        {
            const uint8_t* peak = blockSamples (image, family, b) + loudestIndex (image, family, b) * 3;
            const int value = sample24 (peak);
            // The scaling is symmetric: negative full scale is -8,388,607, stored as 01 00 80, not
            // the lowest 24-bit value -8,388,608.
            EXPECT_TRUE (value == 8388607 || value == -8388607) << "block " << b << ": " << value;
        }
    }

    // Includes the four sum bytes of each block, so equal samples with differing sums count as
    // unequal.
    bool blocksEqual (const std::vector<uint8_t>& image, int a, int b)
    {
        return std::memcmp (blockSamples (image, ProductFamily::kr404, a), blockSamples (image, ProductFamily::kr404, b),
                            (size_t) U::krBlockSamples * 3 + 4) == 0;
    }
}

// Adds an "impulses" folder for the input files, created before the test body runs.
class UserImpulseTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        folder = dataDir.getFolder().getChildFile ("impulses");
        folder.createDirectory();
    }

    juce::File folder;
};

TEST_F (UserImpulseTest, RecordingsOfEveryFormWidthLayoutAndRate)
{
    auto& controller = buildController();
    int built = 0;

    for (const char* extension : { ".wav", ".aiff" })
        for (int bits : { 16, 24, 32 })
            for (int channels : { 1, 2 })
                for (double rate : { 44100.0, 48000.0, 96000.0 })
                    for (float spike : { 0.9f, -0.7f })
                    {
                        const Recording r { extension, bits, channels, rate };
                        const auto file = writeRecording (folder, r, spike);
                        SCOPED_TRACE (file.getFileName());

                        for (auto family : { ProductFamily::kr404, ProductFamily::vanta })
                        {
                            juce::MemoryBlock block;
                            const auto result = controller.buildUserImpulseImage (family, file, "Spike", block);
                            ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
                            const auto image = toVector (block);
                            expectWellFormed (image, family, "Spike");
                            ++built;

                            // The rate at which each family's image runs. Only a recording at that
                            // rate skips resampling, which could shift the peak, so the first
                            // sample is compared in this case alone.
                            const bool atUnitRate = (int) rate == (family == ProductFamily::kr404 ? 96000 : 48000);

                            if (atUnitRate)
                            {
                                // The onset rule starts the impulse at the spike.
                                const uint8_t* first = blockSamples (image, family, 0);
                                const std::vector<uint8_t> expected = spike > 0 ? std::vector<uint8_t> { 0xFF, 0xFF, 0x7F }
                                                                                : std::vector<uint8_t> { 0x01, 0x00, 0x80 };
                                EXPECT_EQ (expected, std::vector<uint8_t> (first, first + 3));
                            }

                            EXPECT_TRUE (family != ProductFamily::kr404 || (blocksEqual (image, 0, 1) && blocksEqual (image, 0, 2)));
                        }
                    }

    // 2 containers x 3 widths x 2 channel counts x 3 rates x 2 spikes give 72 files, each built
    // for 2 families.
    EXPECT_EQ (144, built);
}

TEST_F (UserImpulseTest, ShortRecordingStartsAtSampleZeroAndIsPaddedWithZeros)
{
    auto& controller = buildController();
    const auto file = writeRecording (folder, { ".wav", 24, 1, 96000.0 }, 0.8f, 1000, 300);
    // Filled with 5 so that the zeros checked from sample 1,000 on must have been written by the
    // reader. The spike of 0.8 is expected as 1.0 because the loudest sample is scaled to full
    // scale.
    std::vector<float> buffer (U::bufferSamples, 5.0f);
    ASSERT_TRUE (MainTraitement::readImpulseAudioFile (file, buffer.data(), 96000).wasOk());

    EXPECT_EQ (0.0f, buffer[0]);
    EXPECT_FLOAT_EQ (1.0f, buffer[300]);

    for (int i = 1000; i < U::bufferSamples; ++i)
        ASSERT_EQ (0.0f, buffer[(size_t) i]) << i;

    juce::MemoryBlock block;
    ASSERT_TRUE (controller.buildUserImpulseImage (ProductFamily::kr404, file, "Short", block).wasOk());
    // The spike stays at sample 300 here, while the 4,000-sample recordings above begin at their
    // spike.
    EXPECT_EQ (300, loudestIndex (toVector (block), ProductFamily::kr404, 0));
}

TEST_F (UserImpulseTest, KurFilesInTimeAndSpectralForm)
{
    auto& controller = buildController();

    {
        const auto file = writeBytes (folder.getChildFile ("time.kur"), timeKur());
        juce::MemoryBlock kr, vanta;
        ASSERT_TRUE (controller.buildUserImpulseImage (ProductFamily::kr404, file, "Time", kr).wasOk());
        ASSERT_TRUE (controller.buildUserImpulseImage (ProductFamily::vanta, file, "Time", vanta).wasOk());
        const auto image = toVector (kr);
        expectWellFormed (image, ProductFamily::kr404, "Time");
        expectWellFormed (toVector (vanta), ProductFamily::vanta, "Time");
        EXPECT_TRUE (blocksEqual (image, 0, 1) && blocksEqual (image, 0, 2));

        // The time form keeps its positions: the spike is still at sample 10, and -4,000,000 has
        // become -8,388,607.
        const uint8_t* spike = blockSamples (image, ProductFamily::kr404, 0) + 10 * 3;
        EXPECT_EQ ((std::vector<uint8_t> { 0x01, 0x00, 0x80 }), std::vector<uint8_t> (spike, spike + 3));
    }

    {
        const auto file = writeBytes (folder.getChildFile ("spectral.kur"), spectralKur());
        juce::MemoryBlock kr, vanta;
        ASSERT_TRUE (controller.buildUserImpulseImage (ProductFamily::kr404, file, "Spectral", kr).wasOk());
        ASSERT_TRUE (controller.buildUserImpulseImage (ProductFamily::vanta, file, "Spectral", vanta).wasOk());
        const auto image = toVector (kr);
        expectWellFormed (image, ProductFamily::kr404, "Spectral");
        expectWellFormed (toVector (vanta), ProductFamily::vanta, "Spectral");
        // Each block comes from its own record, unlike a recording or a time form, which fills all
        // three alike.
        EXPECT_FALSE (blocksEqual (image, 0, 1));
        EXPECT_FALSE (blocksEqual (image, 1, 2));

        for (int r = 0; r < 3; ++r)
        {
            EXPECT_EQ (spectralDelays[r], loudestIndex (image, ProductFamily::kr404, r)) << r;
            const uint8_t* peak = blockSamples (image, ProductFamily::kr404, r) + spectralDelays[r] * 3;
            EXPECT_EQ ((std::vector<uint8_t> { 0xFF, 0xFF, 0x7F }), std::vector<uint8_t> (peak, peak + 3));
        }

        // At 48 kHz the delay halves.
        EXPECT_NEAR (spectralDelays[0] / 2, loudestIndex (toVector (vanta), ProductFamily::vanta, 0), 1);
    }

    {
        // Kind 2 carries no samples: a silent image with valid sums.
        auto bytes = timeKur (2);
        // The bytes still hold the spike and tail of timeKur, so silence shows that the kind is
        // obeyed. expectWellFormed cannot be used, since it wants a full-scale peak in each block.
        const auto file = writeBytes (folder.getChildFile ("kind2.kur"), bytes);
        juce::MemoryBlock kr;
        ASSERT_TRUE (controller.buildUserImpulseImage (ProductFamily::kr404, file, "Silent", kr).wasOk());
        const auto image = toVector (kr);
        ASSERT_EQ ((size_t) U::krImageSize, image.size());
        expectValidImage (image, U::headerSize, U::krBlockSamples * 3, 3);

        for (int i = 0; i < U::krBlockSamples * 3; ++i)
            ASSERT_EQ (0, blockSamples (image, ProductFamily::kr404, 1)[i]);
    }
}

TEST_F (UserImpulseTest, ReadKurImpulseFillsOneRecordAndReportsUnreadableFiles)
{
    auto& controller = buildController();
    const auto file = writeBytes (folder.getChildFile ("spectral.kur"), spectralKur());
    std::vector<float> buffer (U::bufferSamples, 0.0f);

    ASSERT_EQ (0, controller.readKurImpulse (file, buffer.data(), 1, false));
    const auto peak = std::max_element (buffer.begin(), buffer.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    // Record 1 is the one delayed by 50. In the height checked next, bin 0 adds once and the other
    // 1,023 bins twice, through their mirror images: hence 2,047 and a peak of about 0.572.
    EXPECT_EQ (spectralDelays[1], peak - buffer.begin());
    // Flat magnitude 1.2 * 4,000,000 / 2^23 over 1,024 bins, scaled by 1/2,048.
    EXPECT_NEAR (1.2 * 4000000.0 / 8388608.0 * 2047.0 / 2048.0, *peak, 1e-3);

    // The sevens reveal a failed read that still writes to the start of the buffer. Records count
    // from 0, so index 3 is past the three in the file.
    std::vector<float> untouched (U::bufferSamples, 7.0f);
    EXPECT_EQ (1, controller.readKurImpulse (folder.getChildFile ("absent.kur"), untouched.data(), 0, false));
    EXPECT_EQ (1, controller.readKurImpulse (file, untouched.data(), 3, false)) << "record past the end";
    EXPECT_EQ (7.0f, untouched[0]);
}

TEST_F (UserImpulseTest, FilesThatCannotBecomeAnImpulseAreRefusedWithTheReason)
{
    auto& controller = buildController();
    const auto good = writeRecording (folder, { ".wav", 24, 1, 96000.0 }, 0.9f);

    auto copyAs = [&] (const juce::String& name)
    {
        const auto target = folder.getChildFile (name);
        EXPECT_TRUE (good.copyFileTo (target));
        return target;
    };

    // A recording whose samples stop short of what its header declares: cut by whole frames
    // and by a single byte, in both containers.
    auto cutCopy = [&] (const juce::File& source, const juce::String& name, int bytesLess)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (source.loadFileAsData (bytes));
        // The header still declares the full length. In the mono 24-bit WAV 3,000 bytes are 1,000
        // frames, in the stereo 24-bit AIFF 600 bytes are 100; one byte less leaves the last frame
        // incomplete.
        bytes.setSize (bytes.getSize() - (size_t) bytesLess);
        const auto target = folder.getChildFile (name);
        EXPECT_TRUE (target.replaceWithData (bytes.getData(), bytes.getSize()));
        return target;
    };

    const auto goodAiff = writeRecording (folder, { ".aiff", 24, 2, 48000.0 }, 0.9f);

    auto twoRecords = spectralKur (2);
    auto zeroScale = spectralKur (3, 0);
    auto truncatedTime = timeKur();
    truncatedTime.resize (truncatedTime.size() - 1);
    auto kind3 = timeKur (3);
    std::vector<uint8_t> garbage (400, 0x41);

    struct Case { juce::File file; ProductFamily family; const char* reason; };

    // The initialisers write their files while the table is built, before the loop runs.
    // Extensions match by exact case, so "upper.WAV" is refused although its content is good.
    // 168,000 samples at 8 kHz are 21 seconds. The three-byte stub points to data at offset 20,
    // past its own end. Two spectral records are too few for the kr404 family, which needs one per
    // block.
    const Case cases[] = {
        { folder.getChildFile ("absent.wav"), ProductFamily::kr404, "missing or unreadable" },
        { copyAs ("upper.WAV"), ProductFamily::kr404, "unsupported" },
        { copyAs ("other.txt"), ProductFamily::vanta, "unsupported" },
        { writeBytes (folder.getChildFile ("garbage.wav"), garbage), ProductFamily::kr404, "unsupported" },
        { writeRecording (folder, { ".wav", 16, 1, 4000.0 }, 0.9f), ProductFamily::kr404, "unsupported" },
        { writeRecording (folder, { ".aiff", 16, 1, 48000.0 }, 0.0f, 3000, 300, 0.0f), ProductFamily::vanta, "empty" },
        { writeRecording (folder, { ".wav", 16, 1, 8000.0 }, 0.9f, 8000 * 21), ProductFamily::vanta, "too long" },
        { cutCopy (good, "cut.wav", 3000), ProductFamily::kr404, "truncated" },
        { cutCopy (good, "short by one.wav", 1), ProductFamily::vanta, "truncated" },
        { cutCopy (goodAiff, "cut.aiff", 600), ProductFamily::vanta, "truncated" },
        { cutCopy (goodAiff, "short by one.aiff", 1), ProductFamily::kr404, "truncated" },
        { writeBytes (folder.getChildFile ("kind3.kur"), kind3), ProductFamily::kr404, "unsupported" },
        { writeBytes (folder.getChildFile ("cut.kur"), truncatedTime), ProductFamily::vanta, "truncated" },
        { writeBytes (folder.getChildFile ("two.kur"), twoRecords), ProductFamily::kr404, "truncated" },
        { writeBytes (folder.getChildFile ("scale.kur"), zeroScale), ProductFamily::vanta, "unreadable" },
        { writeBytes (folder.getChildFile ("stub.kur"), { 0, 20, 0 }), ProductFamily::kr404, "truncated" },
        { writeBytes (folder.getChildFile ("nothing.kur"), {}), ProductFamily::kr404, "empty" },
        { writeBytes (folder.getChildFile ("zeros.kur"), silentTimeKur()), ProductFamily::kr404, "empty" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        // Starts with four bytes of its own, so a builder that clears or fills the block before it
        // fails is caught by the size.
        juce::MemoryBlock image ("keep", 4);
        const auto result = controller.buildUserImpulseImage (c.family, c.file, "Refused", image);
        ASSERT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << result.getErrorMessage();
        EXPECT_TRUE (result.getErrorMessage().contains (c.file.getFileName()));
        EXPECT_EQ (4u, image.getSize()) << "the caller's block is left alone";
    }

    // A spectral file with only two records still serves the Vanta family, which reads one.
    juce::MemoryBlock vanta;
    EXPECT_TRUE (controller.buildUserImpulseImage (ProductFamily::vanta, folder.getChildFile ("two.kur"), "Two", vanta).wasOk());

    // The send path logs the reason and hands it back.
    const auto result = controller.writeUserImpulseKR (6, folder.getChildFile ("kind3.kur"), 1, 7, "Refused", false);
    ASSERT_TRUE (result.failed());
    // The log is read straight after the call, so the entry must already be in the file when
    // writeUserImpulseKR returns.
    const auto log = controller.getProgramFolder().getChildFile (FileNames::logFileName).loadFileAsString();
    EXPECT_TRUE (log.contains (result.getErrorMessage()));
}

TEST_F (UserImpulseTest, NamesAreCutAtWholeCharactersWithin57Bytes)
{
    auto& controller = buildController();
    const auto file = writeBytes (folder.getChildFile ("time.kur"), timeKur());

    struct Case { juce::String name; juce::String stored; };
    const juce::String e = juce::String::fromUTF8 ("\xc3\xa9"); // two bytes
    const juce::String longAscii = juce::String::repeatedString ("a", 70);

    // The name fills at most bytes 2 to 58, with a terminator in byte 59. The limit counts UTF-8
    // bytes: 55 letters and a two-byte character make exactly 57, so only the "b" goes; of forty
    // two-byte characters 28 fit, with 56 bytes, as a 29th would make 58.
    const Case cases[] = {
        { "Spike", "Spike" },
        { longAscii, longAscii.substring (0, 57) },
        { juce::String::repeatedString ("a", 56) + e, juce::String::repeatedString ("a", 56) }, // would end at byte 58
        { juce::String::repeatedString ("a", 55) + e + "b", juce::String::repeatedString ("a", 55) + e },
        { juce::String::repeatedString (e, 40), juce::String::repeatedString (e, 28) },
    };

    for (const auto& c : cases)
    {
        juce::MemoryBlock block;
        ASSERT_TRUE (controller.buildUserImpulseImage (ProductFamily::vanta, file, c.name, block).wasOk());
        const auto image = toVector (block);
        EXPECT_EQ (c.stored, juce::String::fromUTF8 (reinterpret_cast<const char*> (image.data() + 2)));
        EXPECT_EQ (0, image[59]);
        expectValidImage (image, U::headerSize, U::vantaBlockSamples * 3, 1);
    }
}

TEST_F (UserImpulseTest, FolderScanKeepsAtMost5000ImpulseFilesInCaseIgnoringOrder)
{
    auto& controller = buildController();
    const char* extensions[] = { ".kur", ".wav", ".aif", ".aiff" };

    // An order that heeds case would put all the "Imp" names first, so the neighbours 0000 and
    // 0001 checked below show that case is ignored. The files are empty, yet they are listed: the
    // scan goes by name.
    for (int i = 0; i < 6000; ++i)
        ASSERT_TRUE (folder.getChildFile ((i % 2 == 0 ? "imp" : "Imp") + juce::String (i).paddedLeft ('0', 4)
                                          + extensions[i % 4]).create());

    // These three would sort first if they were taken: a folder with a matching name, an extension
    // in capitals and a foreign extension.
    folder.getChildFile ("aaa folder.wav").createDirectory();
    folder.getChildFile ("AAA.WAV").create();
    folder.getChildFile ("aaa.txt").create();

    controller.applyUserImpulseFolder (folder);
    controller.scanUserImpulseFolder();

    EXPECT_EQ (5000, controller.mUserImpulseNameCount);
    EXPECT_EQ ("imp0000.kur", controller.mUserImpulseNames[0]);
    EXPECT_EQ ("Imp0001.wav", controller.mUserImpulseNames[1]);
    EXPECT_EQ ("Imp4999.aiff", controller.mUserImpulseNames[4999]);

    for (int i = 0; i < 5000; ++i)
        ASSERT_FALSE (controller.mUserImpulseNames[i].startsWithIgnoreCase ("aaa")) << i;

    // A smaller folder clears the names past its count.
    for (int i = 10; i < 6000; ++i)
        folder.getChildFile ((i % 2 == 0 ? "imp" : "Imp") + juce::String (i).paddedLeft ('0', 4) + extensions[i % 4]).deleteFile();

    // Ten files remain, 0000 to 0009. Entry 10 held a name after the first scan, so it must be
    // cleared and not just left beyond the count.
    controller.scanUserImpulseFolder();
    EXPECT_EQ (10, controller.mUserImpulseNameCount);
    EXPECT_TRUE (controller.mUserImpulseNames[10].isEmpty());
}

TEST_F (UserImpulseTest, DamagedFilesAreConvertedOrRefusedNeverBroken)
{
    auto& controller = buildController();
    std::vector<std::pair<juce::String, std::vector<uint8_t>>> sources {
        { "time.kur", timeKur() }, { "spectral.kur", spectralKur() },
    };

    for (const Recording& r : { Recording { ".wav", 16, 2, 44100.0 }, Recording { ".wav", 32, 1, 96000.0 },
                                Recording { ".aiff", 24, 1, 48000.0 } })
    {
        juce::MemoryBlock data;
        writeRecording (folder, r, 0.9f, 2500).loadFileAsData (data);
        sources.push_back ({ juce::String ("rec") + r.extension, toVector (data) });
    }

    // The fixed seed repeats the same damage on each run with one standard library; the
    // distribution's results may differ between libraries.
    std::mt19937 rng (20261214u);

    for (const auto& [name, original] : sources)
    {
        for (int round = 0; round < 60; ++round)
        {
            auto bytes = original;

            // A third of the rounds cut the file, to anything from no bytes to one less than the
            // whole; the rest change bytes in place, with one to eight hits.
            if (round % 3 == 0)
                bytes.resize (std::uniform_int_distribution<size_t> (0, bytes.size() - 1) (rng));
            else
            {
                for (int flips = 0; flips < 1 + round % 8; ++flips)
                {
                    // Half the damage lands in the headers, where it changes what is read.
                    const size_t limit = round % 2 == 0 ? std::min<size_t> (bytes.size() - 1, 80) : bytes.size() - 1;
                    // The value is 1 to 255 and never 0, so each XOR changes its byte.
                    bytes[std::uniform_int_distribution<size_t> (0, limit) (rng)] ^= (uint8_t) (1 + rng() % 255);
                }
            }

            const auto file = writeBytes (folder.getChildFile ("damaged-" + name), bytes);

            for (auto family : { ProductFamily::kr404, ProductFamily::vanta })
            {
                juce::MemoryBlock block;
                const auto result = controller.buildUserImpulseImage (family, file, "Damaged", block);

                // Both outcomes are allowed, as damage to a sample can go unnoticed and give a
                // different but whole image. A success must still carry valid sums, a failure the
                // usual message.
                if (result.wasOk())
                    expectValidImage (toVector (block), U::headerSize, shapeOf (family).samples * 3, shapeOf (family).blocks);
                else
                    EXPECT_TRUE (result.getErrorMessage().contains ("cannot become a user impulse"));
            }
        }
    }
}
