#pragma once

#include <cstdint>

/** How the KR store's mini editor addresses the unit's two instances and converts the
    family's percent parameters. Instance selector: 0 the screen's instance, 1 instance A,
    2 instance B; instance B's parameter n is unit parameter n + 39. */
namespace KRStoreParameters
{
    /** Device 0..127 shown as 0..100 (nearest, halves up); the index is clamped to 0..127. */
    int readTable (int raw) noexcept;
    /** Shown 0..100 sent as 0..127 (nearest, halves up); the index is clamped to 0..100. */
    int sendTable (int percent) noexcept;

    /** The mirror entry a read addresses: number + 39 when the number is below 78 and the
        read is for instance B (selector 2, or 0 with the screen on B); else the number. */
    int mirrorEntry (int number, int selector, bool screenOnB) noexcept;

    /** A raw mirror value as the control shows it: 4, 5, 11 and 12 through the read table,
        37 through it and doubled; others unchanged. */
    float convertRead (int number, float raw) noexcept;

    /** What a send becomes: a parameter value for the writer's setter, or a two-byte
        request (101 for the preset, parameter 93; 116 for parameter 96) that the caller
        first stores in the mirror as if the unit had reported it. */
    struct Send
    {
        bool isMessage = false;
        int number = 0;         // the unit parameter (both forms: the mirror entry of a request)
        int value = 0;
        uint8_t command = 0;    // the request's first byte when isMessage
    };

    Send mapSend (int number, float value, int selector, bool screenOnB) noexcept;

    /** Whether getParameter clears the changed flags of both instances for this number. */
    bool clearsBothInstances (int number) noexcept;
}
