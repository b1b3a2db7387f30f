#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

/** The unit's integrity sums computed byte by byte as the unit does, to check images
    built by the program. */
namespace ImageSumChecks
{
    struct Sums16 { uint16_t a = 0, b = 0; };

    inline Sums16 sums16 (const uint8_t* bytes, size_t count)
    {
        Sums16 s;

        for (size_t i = 0; i < count; ++i)
        {
            s.a = (uint16_t) ((s.a + bytes[i]) % 65536);
            s.b = (uint16_t) ((s.b + s.a) % 65536);
        }

        return s;
    }

    /** Checks the data sums over every byte behind the header and the header sum. */
    inline void expectDataAndHeaderSums (const std::vector<uint8_t>& image, int headerLength)
    {
        ASSERT_GE (image.size(), (size_t) headerLength);
        uint8_t a = 0, b = 0, header = 0;

        for (size_t i = (size_t) headerLength; i < image.size(); ++i)
        {
            a = (uint8_t) (a + image[i]);
            b = (uint8_t) (b + a);
        }

        EXPECT_EQ (a, image[(size_t) headerLength - 3]);
        EXPECT_EQ (b, image[(size_t) headerLength - 2]);

        for (int i = 0; i < headerLength - 1; ++i)
            header = (uint8_t) (header + image[(size_t) i]);

        EXPECT_EQ (header, image[(size_t) headerLength - 1]);
    }

    /** Checks every block's trailing sums, the data sums and the header sum. */
    inline void expectValidImage (const std::vector<uint8_t>& image, int headerLength,
                                  int blockSampleBytes, int numBlocks)
    {
        ASSERT_EQ ((size_t) (headerLength + numBlocks * (blockSampleBytes + 4)), image.size());

        for (int block = 0; block < numBlocks; ++block)
        {
            const uint8_t* samples = image.data() + headerLength + block * (blockSampleBytes + 4);
            const auto s = sums16 (samples, (size_t) blockSampleBytes);
            const uint8_t* stored = samples + blockSampleBytes;
            EXPECT_EQ (s.a, (stored[0] << 8) | stored[1]) << "block " << block;
            EXPECT_EQ (s.b, (stored[2] << 8) | stored[3]) << "block " << block;
        }

        expectDataAndHeaderSums (image, headerLength);
    }

    inline int32_t sample24 (const uint8_t* p)
    {
        return (int32_t) (((uint32_t) p[0] << 8) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 24)) >> 8;
    }
}
