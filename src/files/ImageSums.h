#pragma once

#include <cstddef>
#include <cstdint>

/** The running integrity sums of images sent to the unit: for each byte x,
    A = A + x, then B = B + A. Kept unreduced; the unit's 16-bit and 8-bit sums are
    their low bits. */
struct RunningSums
{
    uint64_t a = 0;
    uint64_t b = 0;

    void add (const uint8_t* bytes, size_t count) noexcept
    {
        uint64_t sa = a, sb = b;

        for (size_t i = 0; i < count; ++i)
        {
            sa += bytes[i];
            sb += sa;
        }

        a = sa;
        b = sb;
    }

    /** Continues these sums over a run of count bytes whose own sums (from zero) are given. */
    void append (const RunningSums& run, size_t count) noexcept
    {
        b += (uint64_t) count * a + run.b;
        a += run.a;
    }

    uint8_t a8() const noexcept { return (uint8_t) (a & 0xff); }
    uint8_t b8() const noexcept { return (uint8_t) (b & 0xff); }
    uint16_t a16() const noexcept { return (uint16_t) (a & 0xffff); }
    uint16_t b16() const noexcept { return (uint16_t) (b & 0xffff); }
};

/** Block sums over count sample bytes, written right behind them big-endian
    (A high, A low, B high, B low); the four sum bytes are added to dataSums after the
    samples, as the image's data sums run over them too. */
void writeBlockSums (uint8_t* samples, size_t count, RunningSums& dataSums) noexcept;

/** Writes the data sums A and B into the last three header bytes' first two and the
    8-bit sum of every header byte before the last into the last one. */
void writeHeaderSums (uint8_t* image, int headerLength, const RunningSums& dataSums) noexcept;

/** The four bytes that open the running sums put behind a byte array. */
inline constexpr uint8_t runningSumsMarker[4] = { 'S', 'U', 'M', 'S' };
/** The marker and the two 16-bit sums. */
inline constexpr int markedSumsLength = 8;

/** Writes at destination the marker, then the 16-bit running sums A and B of count bytes,
    each big-endian (A high, A low, B high, B low). */
void writeMarkedSums (const uint8_t* bytes, size_t count, uint8_t* destination) noexcept;
