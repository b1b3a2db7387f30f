/*
 * Builds the four lookup tables that turn an index from 0 to 127 into the number a knob shows.
 * Each is filled once, on the first call, and then handed out by reference, so callers share one
 * read-only copy. Where a plain formula fits the scale it fills the start of a table, and copyTail
 * adds the listed values behind it.
 */
#include "screens/kr/KRDisplayTables.h"

#include "ui/EditorParameterLink.h"

namespace KRDisplayTables
{
namespace
{
    template <size_t N>
    void copyTail (Table& table, int first, const double (&values)[N])
    {
        // There is no bounds check, so first plus the number of values must not exceed 128.
        for (size_t i = 0; i < N; ++i)
            table[(size_t) first + i] = values[i];
    }
}

const Table& percent()
{
    static const Table table = []
    {
        Table t {};

        for (int i = 0; i < 128; ++i)
            t[(size_t) i] = EditorParameterLink::deviceToPercent (i);

        return t;
    }();

    return table;
}

const Table& ratio()
{
    static const Table table = []
    {
        Table t {};

        for (int i = 0; i <= 104; ++i)
            t[(size_t) i] = 1.0 + i / 10.0;

        // The formula ends with 11.4 at index 104; these 23 values fill 105 to 127.
        copyTail (t, 105, { 11.7, 12.0, 12.4, 12.7, 13.0, 13.3, 13.7, 14.0, 14.4, 14.7, 15.1, 15.5,
                            15.9, 16.2, 16.6, 17.0, 17.4, 17.8, 18.3, 18.7, 19.1, 19.6, 20.0 });
        return t;
    }();

    return table;
}

const Table& release()
{
    static const Table table = []
    {
        Table t {};

        for (int i = 0; i <= 64; ++i)
            t[(size_t) i] = 10 + i;

        // Index 64 gives 74, and the 63 values go on from 65 up to 127.
        copyTail (t, 65, { 76.0, 79, 82, 85, 89, 92, 96, 99, 103, 107, 111, 115, 119, 124, 128, 132, 137,
                           142, 147, 152, 157, 162, 168, 173, 179, 184, 190, 196, 202, 209, 215, 222, 228,
                           235, 242, 249, 256, 264, 271, 279, 287, 295, 303, 311, 320, 328, 337, 346, 355,
                           364, 374, 383, 393, 403, 413, 423, 434, 444, 455, 466, 477, 489, 500 });
        return t;
    }();

    return table;
}

const Table& attack()
{
    static const Table table = []
    {
        Table t {};

        for (int i = 0; i <= 32; ++i)
            t[(size_t) i] = (i + 1) / 10.0;

        copyTail (t, 33, { 3.6, 3.9, 4.3, 4.7, 5.0, 5.5, 5.9, 6.3, 6.8, 7.3, 7.9, 8.4, 9.0, 9.6, 10.0 });

        // Whole milliseconds here: 48 gives 11 and 69 gives 32, between the 15 values before and
        // the 58 after.
        for (int i = 48; i <= 69; ++i)
            t[(size_t) i] = i - 37;

        copyTail (t, 70, { 34.0, 35, 37, 38, 40, 41, 43, 45, 46, 48, 50, 52, 54, 56, 58, 60, 62, 64, 67, 69,
                           71, 74, 76, 79, 81, 84, 86, 89, 92, 95, 98, 101, 104, 107, 110, 113, 116, 120,
                           123, 126, 130, 134, 137, 141, 145, 149, 152, 156, 160, 165, 169, 173, 177, 182,
                           186, 191, 195, 200 });
        return t;
    }();

    return table;
}
}
