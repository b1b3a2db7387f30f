#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

/** The unit's 217-byte record of one cabinet slot: a status byte, then the slot's
    216-byte cabinet header (name at offsets 3-60, speaker size code at 61). */
struct CabinetSlotRecord
{
    static constexpr int size = 217;
    static constexpr int nameOffset = 3;
    static constexpr int nameLength = 58;
    static constexpr int sizeCodeOffset = 61;
    static constexpr int kindOffset = 63;
    /** Size codes above this one are stored as it: the catch-all size. */
    static constexpr int largestSizeCode = 22;

    /** A status byte of 0 or 255 marks an empty slot. */
    bool isUsed() const noexcept;

    /** The 58 name bytes, up to the first zero: as UTF-8 (the program writes names so), else
        each byte as one character. */
    juce::String getName() const;

    /** The speaker size code, limited to 0..22. */
    int getSizeCode() const noexcept;

    /** 0 guitar, 1 bass. */
    int getKind() const noexcept { return bytes[kindOffset]; }

    std::array<uint8_t, size> bytes {};
};

/** The unit's 96-byte record of one user impulse slot: a status byte (1 = in use), then
    the first 95 bytes of the user impulse header (name at offsets 3-60). */
struct UserImpulseSlotRecord
{
    static constexpr int size = 96;
    static constexpr int nameOffset = 3;
    static constexpr int nameLength = 58;
    static constexpr uint8_t usedStatus = 1;

    bool isUsed() const noexcept { return bytes[0] == usedStatus; }

    /** The 58 name bytes, up to the first zero: as UTF-8 (the program writes names so), else
        each byte as one character. */
    juce::String getName() const;

    std::array<uint8_t, size> bytes {};
};
