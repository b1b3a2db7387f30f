/*
 * Builds byte images whose sums hold, so that a test can send them as they are or spoil a chosen
 * byte. Samples come first, then the sums of each block, then the sums over the whole data, and
 * last the header's own sum. The order matters because each later sum covers bytes written
 * earlier.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/** Images with valid sums, in the forms the unit takes: a cabinet (216-byte header,
    sections of samples and four sum bytes) or a user impulse (95-byte header). */
namespace TransferImages
{
    /* Both sums wrap at 65536, and b adds up every a, so the order of bytes counts too. Data 1, 2
       gives a = 3 and b = 1 + 3 = 4, stored as 0 3 0 4. blockSize must be at least 4. */
    inline void writeBlockSums (std::vector<uint8_t>& image, size_t start, size_t blockSize)
    {
        uint16_t a = 0, b = 0;

        for (size_t i = 0; i < blockSize - 4; ++i)
        {
            a = (uint16_t) (a + image[start + i]);
            b = (uint16_t) (b + a);
        }

        auto* sums = image.data() + start + blockSize - 4;
        sums[0] = (uint8_t) (a >> 8); sums[1] = (uint8_t) a;
        sums[2] = (uint8_t) (b >> 8); sums[3] = (uint8_t) b;
    }

    inline void writeImageSums (std::vector<uint8_t>& image, size_t headerLength)
    {
        uint8_t a = 0, b = 0;

        for (size_t i = headerLength; i < image.size(); ++i)
        {
            a = (uint8_t) (a + image[i]);
            b = (uint8_t) (b + a);
        }

        /* The data sums go in first because the header sum covers them; it leaves out only its own
           byte, the last. */
        image[headerLength - 3] = a;
        image[headerLength - 2] = b;
        uint8_t sum = 0;

        for (size_t i = 0; i < headerLength - 1; ++i)
            sum = (uint8_t) (sum + image[i]);

        image[headerLength - 1] = sum;
    }

    inline std::vector<uint8_t> make (size_t size, size_t headerLength, size_t blockSize, uint8_t mark, const std::string& name, int seed)
    {
        std::vector<uint8_t> image (size);

        for (size_t i = headerLength; i < size; ++i)
            image[i] = (uint8_t) ((i * 131 + (size_t) seed * 7) >> 3);

        image[0] = mark;
        image[1] = (uint8_t) headerLength;

        for (size_t i = 0; i < name.size() && i < 57; ++i)
            image[2 + i] = (uint8_t) name[i];

        /* Only whole blocks get sums: 191,704 - 216 is exactly 64 blocks of 2992. */
        for (size_t start = headerLength; start + blockSize <= size; start += blockSize)
            writeBlockSums (image, start, blockSize);

        return image;
    }

    /** Cabinet forms: 1,148,376 / 71,976 bytes at 96000 Hz, 191,704 / 12,184 at 48000 Hz. */
    inline std::vector<uint8_t> cabinet (size_t size, const std::string& name, int seed = 1)
    {
        const bool halfRate = size == 191704 || size == 12184;
        auto image = make (size, 216, halfRate ? 2992 : 5980, 8, name, seed);

        /* Has to precede writeImageSums, whose header sum covers this byte. */
        if (halfRate)
            image[64] = 1;

        writeImageSums (image, 216);
        return image;
    }

    /** User impulse forms: 16,235 bytes (KR-404 family) or 2,787 (Vanta family). */
    inline std::vector<uint8_t> userImpulse (size_t size, const std::string& name, int seed = 1)
    {
        auto image = make (size, 95, size == 16235 ? 5380 : 2692, 2, name, seed);
        writeImageSums (image, 95);
        return image;
    }
}
