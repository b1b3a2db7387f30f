// The user impulse forms beside the main ones: the Vanta family's samples without block
// sums, and a recording as a time-form ".kur" block closed by a marker and running sums.
#include "support/ControllerFixture.h"
#include "support/TestImpulseFiles.h"

#include "device/ImageLayouts.h"
#include "device/ImageSumChecks.h"

#include <algorithm>
#include <string>
#include <vector>

namespace U = UserImpulseLayout;
using namespace ImageSumChecks;

namespace
{
    constexpr int loudestPositive = 7969176;  // floor (0.95 x 8,388,607)
    // Rounding goes down, not towards zero: 0.95 x 8,388,607 is about 7,969,176.65, so the
    // negative peak is one step larger in size than the positive one.
    constexpr int loudestNegative = -7969177;

    std::vector<uint8_t> toVector (const juce::MemoryBlock& block)
    {
        const auto* p = static_cast<const uint8_t*> (block.getData());
        return std::vector<uint8_t> (p, p + block.getSize());
    }

    // Returns the loudest sample with its sign, so one comparison checks both level and polarity.
    // A silent block gives 0, the start value.
    int loudest (const uint8_t* samples, int count)
    {
        int value = 0;

        for (int i = 0; i < count; ++i)
            if (std::abs (sample24 (samples + i * 3)) > std::abs (value))
                value = sample24 (samples + i * 3);

        return value;
    }

    /** A time-form ".kur": a spike of -4,000,000 at sample 10. */
    juce::File writeTimeKur (const juce::File& file, int kind)
    {
        // Bytes 0, 1 and 12 of the header hold the kind, the data offset and the form, 1 for time
        // samples. Sample 10 begins 30 bytes into the data and is stored lowest byte first: 00 F7
        // C2. The rest stays zero, so only the spike can set the level.
        constexpr int dataOffset = 20;
        std::vector<uint8_t> bytes ((size_t) dataOffset + U::bufferSamples * 3, 0);
        bytes[0] = (uint8_t) kind;
        bytes[1] = dataOffset;
        bytes[12] = 1;
        const int spike = -4000000;
        bytes[dataOffset + 30] = (uint8_t) (spike & 0xff);
        bytes[dataOffset + 31] = (uint8_t) ((spike >> 8) & 0xff);
        bytes[dataOffset + 32] = (uint8_t) ((spike >> 16) & 0xff);
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    using UserImpulseVariantTest = ControllerFixture;
}

TEST_F (UserImpulseVariantTest, VantaSamplesWithoutBlockSums)
{
    auto& controller = buildController();
    const auto folder = dataDir.getFolder();
    const auto rising = TestImpulseFiles::writeRecording (folder.getChildFile ("rising.wav"), 300, 0.8f, 44100.0);
    const auto falling = TestImpulseFiles::writeRecording (folder.getChildFile ("falling.wav"), 300, -0.5f);
    const auto kur = writeTimeKur (folder.getChildFile ("time.kur"), 0);
    const auto silentKur = writeTimeKur (folder.getChildFile ("silent.kur"), 2);
    const auto unknownKur = writeTimeKur (folder.getChildFile ("unknown.kur"), 7);

    // fromKur tells the builder which sort of file to expect, and a file of the other sort is
    // refused. The spikes of 0.8 and -0.5 and the .kur value of -4,000,000 all end at 95 percent
    // of full scale. Where built is false, loudest is not looked at.
    struct Case { const char* what; juce::File file; bool fromKur; bool built; int loudest; };
    const Case cases[] = {
        { "recording, positive spike", rising, false, true, loudestPositive },
        { "recording, negative spike", falling, false, true, loudestNegative },
        { "time-form .kur", kur, true, true, loudestNegative },
        { "kind 2: silent", silentKur, true, true, 0 },
        { "unknown kind", unknownKur, true, false, 0 },
        { "a .kur is no recording", kur, false, false, 0 },
        { "a recording is no .kur", rising, true, false, 0 },
        { "missing", folder.getChildFile ("gone.wav"), false, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryBlock block;
        const auto result = controller.buildPlainUserImpulseImage (c.file, "Plain", c.fromKur, block);
        ASSERT_EQ (result.wasOk(), c.built) << result.getErrorMessage();

        if (! c.built)
        {
            EXPECT_TRUE (result.getErrorMessage().contains (c.file.getFileName()));
            // The block is new in each pass, so a refusal must leave it without a single byte.
            EXPECT_EQ (block.getSize(), 0u);
            continue;
        }

        const auto image = toVector (block);
        ASSERT_EQ (image.size(), (size_t) U::plainVantaImageSize);
        EXPECT_EQ (image[0], 2);
        EXPECT_EQ (image[1], 95);
        EXPECT_EQ (juce::String::fromUTF8 (reinterpret_cast<const char*> (image.data() + 2)), "Plain");
        EXPECT_TRUE (std::all_of (image.begin() + 60, image.begin() + 92, [] (uint8_t b) { return b == 0; }));
        expectDataAndHeaderSums (image, U::headerSize);
        EXPECT_EQ (loudest (image.data() + U::headerSize, U::vantaBlockSamples), c.loudest);
    }
}

TEST_F (UserImpulseVariantTest, TimeFormBlockOfARecordingAt96k)
{
    // The field first is the expected opening sample, where 0 means that it is not compared: a 48
    // kHz recording is resampled, which need not keep the spike on the first sample.
    struct Case { const char* what; const char* fileName; double rate; float spike; int first; };
    const Case cases[] = {
        { "at 96 kHz: the spike is the first sample", "up.wav", 96000.0, 1.0f, loudestPositive },
        { "negative spike", "down.wav", 96000.0, -0.25f, loudestNegative },
        { "at 48 kHz: raised to 96 kHz first", "slow.wav", 48000.0, 1.0f, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = TestImpulseFiles::writeRecording (dataDir.getFolder().getChildFile (c.fileName), 200, c.spike, c.rate);
        juce::MemoryBlock block;
        ASSERT_TRUE (MainTraitement::buildTimeFormImpulseBlock (file, block).wasOk());
        const auto bytes = toVector (block);
        // 14 header bytes, 2,048 samples of three bytes, a four-byte marker and two 16-bit sums:
        // 14 + 6,144 + 4 + 4 = 6,166.
        ASSERT_EQ (bytes.size(), 6166u);

        // Byte 1 is the offset of the samples and byte 12 the time form, as in writeTimeKur.
        const std::vector<uint8_t> header { 1, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2 };
        EXPECT_EQ (std::vector<uint8_t> (bytes.begin(), bytes.begin() + 14), header);

        const uint8_t* samples = bytes.data() + 14;
        const int peak = loudest (samples, 2048);
        EXPECT_TRUE (peak == loudestPositive || peak == loudestNegative) << peak;

        // A recording at the block's own rate starts at its onset, the spike.
        EXPECT_TRUE (c.first == 0 || sample24 (samples) == c.first) << sample24 (samples);

        // At most 1,792 samples come from the recording; the last 256 must be zero.
        for (int i = 1792; i < 2048; ++i)
            ASSERT_EQ (sample24 (samples + i * 3), 0) << "padding at " << i;

        const auto* trailer = samples + 2048 * 3;
        EXPECT_EQ (std::string (trailer, trailer + 4), "SUMS");
        // The sums cover the sample bytes only, not the header or the marker, and are stored high
        // byte first, while the samples are stored low byte first.
        const auto s = sums16 (samples, 2048 * 3);
        EXPECT_EQ ((trailer[4] << 8) | trailer[5], s.a);
        EXPECT_EQ ((trailer[6] << 8) | trailer[7], s.b);
    }

    juce::MemoryBlock block;
    const auto notRecording = dataDir.getFolder().getChildFile ("impulse.kur");
    writeTimeKur (notRecording, 0);
    EXPECT_TRUE (MainTraitement::buildTimeFormImpulseBlock (notRecording, block).failed());
}
