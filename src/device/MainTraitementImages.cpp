/*
 * Cuts smaller cabinet images out of a full 96000 Hz image, converts them to 48000 Hz where asked,
 * and writes the checksums of images and short records. Work runs from the data to the header: the
 * running sums pass through the data first, and writeHeaderSums() comes last because it needs
 * their totals. The builders leave the source alone and append to the result, while the compute
 * methods change their block in place. Input that is too short gives false and changes nothing;
 * the builders also want the full image mark.
 */
#include "device/MainTraitement.h"

#include "device/ImageLayouts.h"
#include "files/ImageSums.h"
#include "files/ImpulseResampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace L = CabinetImageLayout;

namespace
{
    // The size is checked first, so the mark is never read from an empty block. Longer blocks pass
    // too.
    bool isFullImage (const juce::MemoryBlock& source)
    {
        return source.getSize() >= (size_t) L::fullImageSize
            && static_cast<const uint8_t*> (source.getData())[0] == L::fullImageMark;
    }

    // An index out of range falls back to microphone 0, but to side 1, not side 0.
    int clampMicrophone (int microphone) noexcept { return (microphone < 0 || microphone >= L::numMicrophones) ? 0 : microphone; }
    int clampSide (int side) noexcept { return (side < 0 || side >= L::numSides) ? 1 : side; }

    /** Section sums of 96000 Hz blocks laid one after another, then the data sums. */
    void sumSections (uint8_t* data, int numSections, RunningSums& dataSums) noexcept
    {
        for (int section = 0; section < numSections; ++section)
            writeBlockSums (data + (size_t) section * L::sectionBytes, L::sectionSampleBytes, dataSums);
    }

    /** The first section of a 96000 Hz block, resampled to 48000 Hz and normalised on its own
        peak to 0.99 of full scale, with its block sums. */
    void convertBlockTo48k (const uint8_t* block96k, uint8_t* block48k, RunningSums& dataSums)
    {
        constexpr double fullScale = 2147483632.0;
        std::array<float, L::sectionSamples> samples;

        for (int i = 0; i < L::sectionSamples; ++i)
        {
            const uint8_t* s = block96k + i * 3;
            // The three bytes, lowest first, go into the top of the word so that the sign comes
            // out right: 00 00 40 becomes 0x40000000, about 0.5 of full scale, and FF FF FF
            // becomes -256.
            const auto word = (int32_t) (((uint32_t) s[0] << 8) | ((uint32_t) s[1] << 16) | ((uint32_t) s[2] << 24));
            samples[(size_t) i] = (float) ((double) word / fullScale);
        }

        // A new resampler for each block, so nothing of one impulse carries over into the next.
        ImpulseResampler resampler;
        resampler.prepare (96000.0, 48000.0, L::sectionSamples, L::sectionSamples);
        resampler.process (samples.data());

        float peak = 0.0f;

        for (int i = 0; i < L::block48kSamples; ++i)
            peak = std::max (peak, std::abs (samples[(size_t) i]));

        for (int i = 0; i < L::block48kSamples; ++i)
        {
            // A silent block stays silent instead of dividing zero by zero.
            int32_t v = 0;

            // A sample of 0.25 in a block with peak 0.5 becomes 0.495 of full scale. The factor
            // 0.99 keeps the peak itself within 32 bits.
            if (peak > 0.0f)
                v = (int32_t) (((long double) samples[(size_t) i] * (long double) fullScale / (long double) peak) * 0.99L);

            uint8_t* d = block48k + i * 3;
            // The lowest 8 bits are dropped: 0x12345678 is stored as 56 34 12.
            d[0] = (uint8_t) ((v >> 8) & 0xff);
            d[1] = (uint8_t) ((v >> 16) & 0xff);
            d[2] = (uint8_t) ((v >> 24) & 0xff);
        }

        writeBlockSums (block48k, L::block48kSampleBytes, dataSums);
    }

    // Builds all blocks, or only the positions of one microphone and side; microphone and side are
    // not used when whole is true. They must be in range already, as they are not checked here.
    bool build48k (const juce::MemoryBlock& source, juce::MemoryBlock& result, int microphone, int side, bool whole)
    {
        if (! isFullImage (source))
            return false;

        const auto* src = static_cast<const uint8_t*> (source.getData());
        const int numBlocks = whole ? L::numBlocks : L::numPositions;
        juce::MemoryBlock image ((size_t) (L::headerSize + numBlocks * L::block48kBytes), true);
        auto* out = static_cast<uint8_t*> (image.getData());

        std::memcpy (out, src, (size_t) L::headerSize);
        // Set before the header sums are written at the end, as the copied header still describes
        // the source.
        out[L::rateMarkOffset] = 1;

        RunningSums dataSums;
        uint8_t* block = out + L::headerSize;

        if (whole)
        {
            // Blocks in the full image's own order: microphone, side, position.
            for (int b = 0; b < L::numBlocks; ++b, block += L::block48kBytes)
                convertBlockTo48k (src + L::headerSize + (size_t) b * L::blockBytes, block, dataSums);
        }
        else
        {
            for (int p = 0; p < L::numPositions; ++p, block += L::block48kBytes)
                convertBlockTo48k (src + L::blockOffset (microphone, side, p), block, dataSums);
        }

        writeHeaderSums (out, L::headerSize, dataSums);
        result.append (image.getData(), image.getSize());
        return true;
    }
}

// Redoes the section sums as well as the header sums. The mark is not checked, only the size.
bool MainTraitement::computeCabinetChecksums (juce::MemoryBlock& image)
{
    if (image.getSize() < (size_t) L::fullImageSize)
        return false;

    auto* bytes = static_cast<uint8_t*> (image.getData());
    RunningSums dataSums;
    sumSections (bytes + L::headerSize, L::numBlocks * L::sectionsPerBlock, dataSums);
    writeHeaderSums (bytes, L::headerSize, dataSums);
    return true;
}

bool MainTraitement::buildCabinetPosition96k (const juce::MemoryBlock& source, juce::MemoryBlock& result,
                                              int microphone, int side)
{
    if (! isFullImage (source))
        return false;

    microphone = clampMicrophone (microphone);
    side = clampSide (side);

    const auto* src = static_cast<const uint8_t*> (source.getData());
    // The memory is not cleared, so the header and the side copied below have to fill it
    // completely.
    juce::MemoryBlock image ((size_t) L::position96kSize, false);
    auto* out = static_cast<uint8_t*> (image.getData());

    std::memcpy (out, src, (size_t) L::headerSize);
    // The positions of one side lie next to each other, so one copy takes them all.
    std::memcpy (out + L::headerSize, src + L::blockOffset (microphone, side, 0), (size_t) L::sideBytes);

    RunningSums dataSums;
    sumSections (out + L::headerSize, L::numPositions * L::sectionsPerBlock, dataSums);
    writeHeaderSums (out, L::headerSize, dataSums);

    result.append (image.getData(), image.getSize());
    return true;
}

bool MainTraitement::buildCabinetPosition48k (const juce::MemoryBlock& source, juce::MemoryBlock& result,
                                              int microphone, int side)
{
    // Same index rule as at 96000 Hz: an index out of range must not read past the image.
    return build48k (source, result, clampMicrophone (microphone), clampSide (side), false);
}

bool MainTraitement::buildCabinetImage48k (const juce::MemoryBlock& source, juce::MemoryBlock& result)
{
    return build48k (source, result, 0, 0, true);
}

// Unlike the 96000 Hz version, this leaves the sums inside the blocks as they are and adds up
// everything after the header, up to the full 48000 Hz size.
bool MainTraitement::computeCabinetImage48kChecksums (juce::MemoryBlock& image)
{
    if (image.getSize() < (size_t) L::fullImage48kSize)
        return false;

    auto* bytes = static_cast<uint8_t*> (image.getData());
    RunningSums dataSums;
    dataSums.add (bytes + L::headerSize, (size_t) (L::fullImage48kSize - L::headerSize));
    writeHeaderSums (bytes, L::headerSize, dataSums);
    return true;
}

bool MainTraitement::computeShortRecordChecksums (juce::MemoryBlock& record)
{
    constexpr int headerSize = ShortRecordLayout::headerSize;

    if (record.getSize() < (size_t) headerSize)
        return false;

    auto* bytes = static_cast<uint8_t*> (record.getData());
    RunningSums dataSums;
    // Everything after the header counts, whatever the length; a record of just a header adds zero
    // bytes.
    dataSums.add (bytes + headerSize, record.getSize() - (size_t) headerSize);
    writeHeaderSums (bytes, headerSize, dataSums);
    return true;
}

void MainTraitement::appendMarkerAndSums (juce::MemoryBlock& bytes)
{
    // The trailer is built apart from the block, since appending may move the block's memory. It
    // covers the bytes present now, so a second call would include the first trailer.
    uint8_t trailer[markedSumsLength];
    writeMarkedSums (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize(), trailer);
    bytes.append (trailer, sizeof (trailer));
}
