#pragma once

#include <array>
#include <atomic>
#include <cstdint>

/** One entry of the parameter mirror as read: the value (-1 = nothing known yet) and
    whether it changed since its consumer last cleared the flag. */
struct ParameterEntry
{
    int value = -1;
    uint8_t changed = 0;
};

/** 256 mirror entries. The USB reader, the USB writer and the message thread all store
    into one table without a lock: the last store wins. Value and flag are separate
    atomics, so a reader that sees the flag may already see a newer value; consumers
    therefore clear the flag first and read the value after. */
class ParameterMirrorTable
{
public:
    static constexpr int size = 256;

    /** A copy of one entry; an index outside the table reads as {-1, 0}. */
    ParameterEntry get (int index) const noexcept;

    /** Stores a value and raises its changed flag; an index outside the table is ignored. */
    void store (int index, int value) noexcept;

    /** Lowers the changed flag of one entry. */
    void clearChanged (int index) noexcept;

    /** Every entry to value, every flag lowered. */
    void fill (int value) noexcept;

private:
    std::array<std::atomic<int>, size> mValues {};
    std::array<std::atomic<uint8_t>, size> mChanged {};
};

/** The unit's current parameters, indexed by the unit's parameter number. */
extern ParameterMirrorTable parameterTable;

/** The last preset block the unit sent for a slot other than the current one. */
extern ParameterMirrorTable presetBlockTable;

/** Status values the unit reports (meters, clip indicators); -1 when nothing is reported. */
extern std::array<std::atomic<int>, ParameterMirrorTable::size> statusValues;

/** The entry of a parameter of one instance (instance is 0 on the Vanta family). */
ParameterEntry getParameter (int number, int instance) noexcept;

/** The entry at a raw index 0..255. */
ParameterEntry getParameterEntry (int index) noexcept;

/** Lowers the changed flag of one parameter entry. */
void clearParameterChanged (int index) noexcept;

/** Clamps a value for the connected model, applies the Vanta-family preset switch rule,
    stores the value and raises its changed flag. */
void setParameterFromDevice (int index, int value);

/** Stores a preset block value as received, unclamped, and raises its changed flag. */
void setPresetBlockValue (int index, int value) noexcept;

int getIntTableValue (int index) noexcept;
void setIntTableValue (int index, int value) noexcept;

/** The value limited to 0..maximum of that parameter on the connected model. */
int clampParameterValue (int number, int value) noexcept;

/** The value limited to 0..maximum of that parameter on the given model. */
int clampParameterValueFor (int productType, int number, int value) noexcept;

/** Every parameter entry -1 with its flag lowered, every status value -1. */
void resetParameterMirror() noexcept;

/** Run when the writer opens the link: empties the preset names and arcade flags and
    stores -1 (clamped to 0, flag raised) into every parameter, so every screen redraws. */
void fillParameterMirrorOnLinkOpen();

/** The value the Vanta-family send hands to the writer: the percent parameters (presence,
    depth, distance, center, reverb dry/wet) go to the unit's 0..127 scale. */
int vantaValueForSend (int number, int value) noexcept;

/** The same for one instance's parameter of the KR-404 family; the value is truncated. */
int kr404ValueForSend (int number, float value) noexcept;
