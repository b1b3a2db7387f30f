/*
 * Writes running sums, high byte first, behind sample blocks and byte arrays, and gathers the
 * block sums in dataSums, whose low bytes writeHeaderSums() stores once all blocks are done.
 */
#include "files/ImageSums.h"

void writeBlockSums (uint8_t* samples, size_t count, RunningSums& dataSums) noexcept
{
    RunningSums block;
    block.add (samples, count);

    uint8_t* trailer = samples + count;
    trailer[0] = (uint8_t) (block.a16() >> 8);
    trailer[1] = (uint8_t) (block.a16() & 0xff);
    trailer[2] = (uint8_t) (block.b16() >> 8);
    trailer[3] = (uint8_t) (block.b16() & 0xff);

    // Reuses the block's sums instead of reading the samples again; the trailer must come second,
    // since B depends on byte order.
    dataSums.append (block, count);
    dataSums.add (trailer, 4);
}

void writeHeaderSums (uint8_t* image, int headerLength, const RunningSums& dataSums) noexcept
{
    image[headerLength - 3] = dataSums.a8();
    image[headerLength - 2] = dataSums.b8();

    uint8_t sum = 0;

    // Runs after the two data sums are stored, because it covers them too.
    for (int i = 0; i < headerLength - 1; ++i)
        sum = (uint8_t) (sum + image[i]);

    image[headerLength - 1] = sum;
}

void writeMarkedSums (const uint8_t* bytes, size_t count, uint8_t* destination) noexcept
{
    RunningSums sums;
    sums.add (bytes, count);

    for (int i = 0; i < 4; ++i)
        destination[i] = runningSumsMarker[i];

    destination[4] = (uint8_t) (sums.a16() >> 8);
    destination[5] = (uint8_t) (sums.a16() & 0xff);
    destination[6] = (uint8_t) (sums.b16() >> 8);
    destination[7] = (uint8_t) (sums.b16() & 0xff);
}
