#pragma once

/** Sizes and offsets of a cabinet image in its four forms. */
namespace CabinetImageLayout
{
    constexpr int headerSize = 216;
    constexpr int fullImageMark = 8;        // byte 0 of a full 96000 Hz image
    constexpr int rateMarkOffset = 64;      // set to 1 in both 48000 Hz forms
    constexpr int microphoneNumberOffset = 65;  // one byte per microphone
    constexpr int microphoneKindOffset = 75;    // one byte per microphone
    constexpr int microphoneNameOffset = 83;    // one text per microphone
    constexpr int microphoneNameLength = 12;
    constexpr int numMicrophones = 8;
    constexpr int numSides = 2;
    constexpr int numPositions = 4;
    constexpr int numBlocks = numMicrophones * numSides * numPositions;

    constexpr int sectionSamples = 1992;
    constexpr int sectionSampleBytes = sectionSamples * 3;      // 5,976
    constexpr int sectionBytes = sectionSampleBytes + 4;        // 5,980
    constexpr int sectionsPerBlock = 3;
    constexpr int blockBytes = sectionBytes * sectionsPerBlock; // 17,940
    constexpr int sideBytes = blockBytes * numPositions;        // 71,760
    constexpr int microphoneBytes = sideBytes * numSides;       // 143,520
    constexpr int fullImageSize = headerSize + microphoneBytes * numMicrophones; // 1,148,376
    constexpr int position96kSize = headerSize + sideBytes;                      // 71,976

    constexpr int block48kSamples = 996;
    constexpr int block48kSampleBytes = block48kSamples * 3;    // 2,988
    constexpr int block48kBytes = block48kSampleBytes + 4;      // 2,992
    constexpr int fullImage48kSize = headerSize + numBlocks * block48kBytes;      // 191,704
    constexpr int position48kSize = headerSize + numPositions * block48kBytes;    // 12,184

    constexpr int blockOffset (int microphone, int side, int position) noexcept
    {
        return headerSize + microphone * microphoneBytes + side * sideBytes + position * blockBytes;
    }
}

/** A record whose 17-byte header ends in its data sums (bytes 14 and 15) and header sum (16). */
namespace ShortRecordLayout
{
    constexpr int headerSize = 17;
}

/** Sizes of a user impulse image in its two families' forms. */
namespace UserImpulseLayout
{
    constexpr int headerSize = 95;
    constexpr int nameOffset = 2;
    constexpr int nameBytes = 58;           // up to 57 bytes of UTF-8 and a closing zero
    constexpr int bufferSamples = 1792;

    constexpr int krBlocks = 3;
    constexpr int krBlockSamples = 1792;
    constexpr int krBlockBytes = krBlockSamples * 3 + 4;                 // 5,380
    constexpr int krImageSize = headerSize + krBlocks * krBlockBytes;    // 16,235

    constexpr int vantaBlockSamples = 896;
    constexpr int vantaBlockBytes = vantaBlockSamples * 3 + 4;           // 2,692
    constexpr int vantaImageSize = headerSize + vantaBlockBytes;         // 2,787

    // The Vanta family's image with its samples alone, no block sums behind them.
    constexpr int plainVantaImageSize = headerSize + vantaBlockSamples * 3;          // 2,783

    // A block in the layout of a time-form ".kur" file, its samples closed by a marker and their sums.
    constexpr int timeBlockHeaderSize = 14;
    constexpr int timeBlockSamples = 2048;
    constexpr int timeBlockSize = timeBlockHeaderSize + timeBlockSamples * 3 + 8;  // 6,166

    constexpr int kurRecordBytes = 6147;
    constexpr int kurSpectrumValues = 1024;
}
