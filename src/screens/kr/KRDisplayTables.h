#pragma once

#include <array>

/** What the KR-404 editor's table knobs show for the unit's index 0..127. */
namespace KRDisplayTables
{
    using Table = std::array<double, 128>;

    /** Index x 100 / 127 to the nearest whole percent. */
    const Table& percent();
    /** Compressor ratio 1.0 to 20.0. */
    const Table& ratio();
    /** Low-cut frequency in Hz and compressor release in ms, 10 to 500. */
    const Table& release();
    /** Compressor attack in ms, 0.1 to 200. */
    const Table& attack();
}
