/*
 * Builds a synthetic full cabinet image and runs the checksum and image-building functions of
 * MainTraitement on it. The results are compared with sums worked out separately by the
 * ImageSumChecks helpers and with bytes cut straight from the source. The pattern carries no valid
 * sums of its own, so correct sums in a result must come from the function under test. Source
 * size, the mark in byte 0 and out-of-range choices are covered as well.
 */
#include <gtest/gtest.h>

#include "device/ImageLayouts.h"
#include "device/MainTraitement.h"
#include "device/ImageSumChecks.h"

#include <cmath>
#include <cstring>
#include <string>

namespace L = CabinetImageLayout;
using namespace ImageSumChecks;

namespace
{
    std::vector<uint8_t> toVector (const juce::MemoryBlock& block)
    {
        const auto* p = static_cast<const uint8_t*> (block.getData());
        return std::vector<uint8_t> (p, p + block.getSize());
    }

    /** A full 96000 Hz image: a patterned header, each block's first section a decaying tone
        whose amplitude and sign differ per block, block 5's first section silent, the rest a byte pattern. */
    juce::MemoryBlock patternedImage()
    {
        juce::MemoryBlock image ((size_t) L::fullImageSize, true);
        auto* bytes = static_cast<uint8_t*> (image.getData());

        for (int i = 0; i < L::headerSize; ++i)
            bytes[i] = (uint8_t) (i * 7 + 3);

        // Set after the pattern, which would leave 3 in byte 0; the builders refuse a source whose
        // byte 0 is 7 instead of 8. Byte 64 starts at 0 so that the 1 expected there in 48 kHz
        // images can only come from the builder.
        bytes[0] = 8;
        bytes[1] = 216;
        bytes[64] = 0;

        for (int block = 0; block < L::numBlocks; ++block)
        {
            uint8_t* b = bytes + L::headerSize + block * L::blockBytes;

            // Fills the whole block first; the tone below then overwrites just the samples of the
            // first section, so the other sections keep bytes that differ from block to block.
            for (int i = 0; i < L::blockBytes; ++i)
                b[i] = (uint8_t) (i * 13 + block);

            if (block == 5)
            {
                std::memset (b, 0, (size_t) L::sectionSampleBytes); // silent where the 48 kHz forms look
                continue;
            }

            // Block 1, for example, gets -(0.1 + 0.8 / 64) = -0.1125 of full scale. The size stays
            // under 0.9 for all blocks, so no sample overflows 24 bits.
            const double amplitude = (block % 2 == 0 ? 1.0 : -1.0) * (0.1 + 0.8 * block / 64.0) * 8388607.0;

            // Both the decay and the cosine are 1 at i = 0, which makes sample 0 the loudest and
            // gives it the sign of the amplitude. Each block therefore has one clear peak of known
            // sign.
            for (int i = 0; i < L::sectionSamples; ++i)
            {
                const auto v = (int32_t) (amplitude * std::exp (-i / 60.0) * std::cos (i * (0.05 + block * 0.01)));
                // Stored as 24-bit two's complement, low byte first: -2 becomes FE FF FF.
                b[i * 3] = (uint8_t) (v & 0xff);
                b[i * 3 + 1] = (uint8_t) ((v >> 8) & 0xff);
                b[i * 3 + 2] = (uint8_t) ((v >> 16) & 0xff);
            }
        }

        return image;
    }
}

TEST (CabinetImages, FullImageSumsMatchAByteByByteSummer)
{
    auto image = patternedImage();
    ASSERT_TRUE (MainTraitement::computeCabinetChecksums (image));
    expectValidImage (toVector (image), L::headerSize, L::sectionSampleBytes, L::numBlocks * L::sectionsPerBlock);

    // Only sum bytes change.
    const auto original = toVector (patternedImage());
    const auto summed = toVector (image);

    // Stops three bytes before the end of the header, since bytes 213 to 215 hold sums and may
    // change.
    for (int i = 0; i < L::headerSize - 3; ++i)
        ASSERT_EQ (original[(size_t) i], summed[(size_t) i]);
}

TEST (CabinetImages, AnAllZeroImageSumsToZeroBehindItsHeader)
{
    juce::MemoryBlock image ((size_t) L::fullImageSize, true);
    auto* bytes = static_cast<uint8_t*> (image.getData());
    // Wraps modulo 256. Bytes 0 to 212 add up to 43878, which leaves 102 as the value expected in
    // byte 215.
    uint8_t headerSum = 0;

    for (int i = 0; i < 213; ++i)
    {
        bytes[i] = (uint8_t) (i + 100);
        headerSum = (uint8_t) (headerSum + bytes[i]);
    }

    // Filled with a non-zero value so that the zeros expected here later prove that the sums were
    // written, not merely left alone.
    bytes[213] = bytes[214] = 0x55;
    ASSERT_TRUE (MainTraitement::computeCabinetChecksums (image));

    for (size_t i = L::headerSize; i < image.getSize(); ++i)
        ASSERT_EQ (0, bytes[i]) << i;

    EXPECT_EQ (0, bytes[213]);
    EXPECT_EQ (0, bytes[214]);
    EXPECT_EQ (headerSum, bytes[215]);
}

TEST (CabinetImages, PositionImagesAt96kCutTheChosenMicrophoneAndSide)
{
    const auto source = patternedImage();
    const auto* src = static_cast<const uint8_t*> (source.getData());

    struct Case { int microphone, side, expectedMicrophone, expectedSide; };

    // The last three cases are out of range: a microphone below 0 or above 7 falls back to 0
    // rather than to the nearest end, while a side other than 0 counts as 1, even -1.
    for (auto c : { Case { 7, 1, 7, 1 }, Case { 3, 0, 3, 0 }, Case { -1, 0, 0, 0 }, Case { 2, 2, 2, 1 },
                    Case { 8, -1, 0, 1 } })
    {
        SCOPED_TRACE (juce::String (c.microphone) + "/" + juce::String (c.side));
        // One byte stands in the result beforehand, so a builder that replaced the content instead
        // of appending would fail the size check. The cut is then taken from the second byte on.
        juce::MemoryBlock result ("x", 1);
        ASSERT_TRUE (MainTraitement::buildCabinetPosition96k (source, result, c.microphone, c.side));
        ASSERT_EQ ((size_t) 1 + L::position96kSize, result.getSize()) << "appended behind what the caller had";

        const auto appended = toVector (result);
        const std::vector<uint8_t> cut (appended.begin() + 1, appended.end());
        expectValidImage (cut, L::headerSize, L::sectionSampleBytes, L::numPositions * L::sectionsPerBlock);

        const uint8_t* expected = src + L::blockOffset (c.expectedMicrophone, c.expectedSide, 0);

        // Counts sections, not blocks. Only the sample bytes of each section are compared, because
        // the source was never summed while the cut carries sums behind its samples.
        for (int block = 0; block < L::numPositions * L::sectionsPerBlock; ++block)
            ASSERT_EQ (0, std::memcmp (expected + block * L::sectionBytes,
                                       cut.data() + L::headerSize + block * L::sectionBytes, L::sectionSampleBytes));

        // Covers bytes 2 to 212, which leaves out the first two bytes and the three sums at the
        // end.
        ASSERT_EQ (0, std::memcmp (src + 2, cut.data() + 2, 211)) << "header copied";
    }

    // Microphone 7, side 1 is the tail of the full image once both carry their sums.
    auto summed = source;
    ASSERT_TRUE (MainTraitement::computeCabinetChecksums (summed));
    juce::MemoryBlock tail;
    // Built from the unsummed source, so equality over the whole side, sums included, shows that
    // the builder and computeCabinetChecksums compute the same section sums.
    ASSERT_TRUE (MainTraitement::buildCabinetPosition96k (source, tail, 7, 1));
    EXPECT_EQ (0, std::memcmp (static_cast<const uint8_t*> (summed.getData()) + L::fullImageSize - L::sideBytes,
                               static_cast<const uint8_t*> (tail.getData()) + L::headerSize, L::sideBytes));
}

TEST (CabinetImages, ImagesAt48kAreNormalisedPerBlockWithValidSums)
{
    const auto source = patternedImage();
    juce::MemoryBlock full, position;
    ASSERT_TRUE (MainTraitement::buildCabinetImage48k (source, full));
    ASSERT_TRUE (MainTraitement::buildCabinetPosition48k (source, position, 1, 0));
    ASSERT_EQ ((size_t) L::fullImage48kSize, full.getSize());
    ASSERT_EQ ((size_t) L::position48kSize, position.getSize());

    const auto fullBytes = toVector (full);
    const auto positionBytes = toVector (position);
    expectValidImage (fullBytes, L::headerSize, L::block48kSampleBytes, L::numBlocks);
    expectValidImage (positionBytes, L::headerSize, L::block48kSampleBytes, L::numPositions);
    EXPECT_EQ (1, fullBytes[64]);
    EXPECT_EQ (1, positionBytes[64]);

    for (int block = 0; block < L::numBlocks; ++block)
    {
        SCOPED_TRACE (block);
        const uint8_t* b = fullBytes.data() + L::headerSize + block * L::block48kBytes;
        int loudest = 0;

        // The strict comparison keeps the first of equally loud samples and leaves index 0 for a
        // silent block.
        for (int i = 0; i < L::block48kSamples; ++i)
            if (std::abs (sample24 (b + i * 3)) > std::abs (sample24 (b + loudest * 3)))
                loudest = i;

        const uint8_t* peak = b + loudest * 3;

        // A silent block has no peak to scale by, so it must come out as zeros.
        if (block == 5)
        {
            for (int i = 0; i < L::block48kSampleBytes; ++i)
                ASSERT_EQ (0, b[i]);
            continue;
        }

        // The peak is brought to 0.99 of full scale: 0.99 * 8388608 = 8304721.92, taken down to
        // the next lower integer. That is 8304721 (7E B8 51) for a positive peak and -8304722 (81
        // 47 AE) for a negative one, which is why the two byte sets are exact complements.
        const bool positive = sample24 (peak) > 0;
        EXPECT_EQ (positive ? 0x51 : 0xAE, peak[0]);
        EXPECT_EQ (positive ? 0xB8 : 0x47, peak[1]);
        EXPECT_EQ (positive ? 0x7E : 0x81, peak[2]);
    }

    // The position image's blocks are the full image's blocks of microphone 1, side 0.
    EXPECT_EQ (0, std::memcmp (fullBytes.data() + L::headerSize + 8 * L::block48kBytes,
                               positionBytes.data() + L::headerSize, 4 * L::block48kBytes));
}

TEST (CabinetImages, BuildersRefuseAShortOrUnmarkedSource)
{
    auto shortSource = patternedImage();
    shortSource.setSize ((size_t) L::fullImageSize - 1);
    auto unmarked = patternedImage();
    static_cast<uint8_t*> (unmarked.getData())[0] = 7;

    for (auto* source : { &shortSource, &unmarked })
    {
        juce::MemoryBlock result;
        EXPECT_FALSE (MainTraitement::buildCabinetPosition96k (*source, result, 0, 0));
        EXPECT_FALSE (MainTraitement::buildCabinetPosition48k (*source, result, 0, 0));
        EXPECT_FALSE (MainTraitement::buildCabinetImage48k (*source, result));
        // A refusal must leave the result as it was, here empty, even after three attempts in a
        // row.
        EXPECT_EQ (0u, result.getSize());
    }

    EXPECT_FALSE (MainTraitement::computeCabinetChecksums (shortSource));
    EXPECT_TRUE (MainTraitement::computeCabinetChecksums (unmarked)) << "sums do not look at byte 0";
}

TEST (CabinetImages, SumTwinsOfThe48kImageAndTheShortRecord)
{
    // Runs functions of the same signature through the same checks. The header length decides
    // where the sums lie: its last three bytes, so 14 to 16 for a 17-byte header.
    struct Case { const char* what; int headerLength; size_t size; bool (*sum) (juce::MemoryBlock&); };
    const Case cases[] = {
        { "48 kHz image", L::headerSize, (size_t) L::fullImage48kSize, &MainTraitement::computeCabinetImage48kChecksums },
        { "17-byte header record", 17, 1000, &MainTraitement::computeShortRecordChecksums },
        { "17-byte header alone", 17, 17, &MainTraitement::computeShortRecordChecksums },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryBlock image (c.size, false);
        auto* bytes = static_cast<uint8_t*> (image.getData());

        for (size_t i = 0; i < c.size; ++i)
            bytes[i] = (uint8_t) (i * 31 + 7);

        const auto before = toVector (image);
        ASSERT_TRUE (c.sum (image));
        const auto after = toVector (image);
        expectDataAndHeaderSums (after, c.headerLength);

        // Only the three sum bytes change.
        for (size_t i = 0; i < c.size; ++i)
        {
            const bool sumByte = (int) i >= c.headerLength - 3 && (int) i < c.headerLength;
            ASSERT_TRUE (sumByte || before[i] == after[i]) << "byte " << i;
        }

        // One byte short of the form: refused, nothing written.
        const auto shortSize = c.headerLength == 17 ? (size_t) 16 : c.size - 1;
        juce::MemoryBlock shorter (before.data(), shortSize);
        const auto shorterBefore = toVector (shorter);
        EXPECT_FALSE (c.sum (shorter));
        EXPECT_EQ (toVector (shorter), shorterBefore);
    }

    // A 48 kHz image built whole already carries the sums its twin computes.
    juce::MemoryBlock built;
    ASSERT_TRUE (MainTraitement::buildCabinetImage48k (patternedImage(), built));
    auto resummed = built;
    // Inverting two of the sum bytes guarantees that they are wrong, so the images can only match
    // again if both are recomputed.
    static_cast<uint8_t*> (resummed.getData())[213] ^= 0xff;
    static_cast<uint8_t*> (resummed.getData())[215] ^= 0xff;
    ASSERT_TRUE (MainTraitement::computeCabinetImage48kChecksums (resummed));
    EXPECT_TRUE (resummed == built);
}

TEST (CabinetImages, MarkerAndRunningSumsGoBehindTheBytes)
{
    // Covers no bytes at all, a handful, and more than a 16-bit count can hold.
    for (const size_t length : { (size_t) 0, (size_t) 5, (size_t) 70000 })
    {
        SCOPED_TRACE (length);
        juce::MemoryBlock bytes (length, false);

        for (size_t i = 0; i < length; ++i)
            static_cast<uint8_t*> (bytes.getData())[i] = (uint8_t) (255 - i % 251);

        const auto original = toVector (bytes);
        MainTraitement::appendMarkerAndSums (bytes);
        const auto result = toVector (bytes);
        // Four marker bytes and two 16-bit sums, each stored high byte first, which makes 8 even
        // when there is nothing to sum.
        ASSERT_EQ (result.size(), length + 8);
        EXPECT_TRUE (std::equal (original.begin(), original.end(), result.begin()));
        EXPECT_EQ (std::string (result.begin() + (long) length, result.begin() + (long) length + 4), "SUMS");

        const auto s = sums16 (original.data(), length);
        EXPECT_EQ ((result[length + 4] << 8) | result[length + 5], s.a);
        EXPECT_EQ ((result[length + 6] << 8) | result[length + 7], s.b);
    }
}
