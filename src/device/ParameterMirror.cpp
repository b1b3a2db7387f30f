/*
 * Mirrors the unit's parameters in tables of atomics that several threads share without a lock.
 * Values from the unit are clamped to the model's range, run through the preset switch rule on the
 * Vanta family, and then stored with a changed flag for consumers to clear. Preset block and
 * status values skip the clamp and the rule. The send functions go the other way, turning a value
 * into the number the writer passes on.
 */
#include "device/ParameterMirror.h"

#include "device/MainTraitement.h"
#include "device/ParameterTables.h"
#include "device/ProductType.h"

#include <algorithm>
#include <cmath>

ParameterMirrorTable parameterTable;
ParameterMirrorTable presetBlockTable;
std::array<std::atomic<int>, ParameterMirrorTable::size> statusValues {};

namespace
{
    constexpr bool inTable (int index) noexcept { return index >= 0 && index < ParameterMirrorTable::size; }

    constexpr int defaultMaximum = 127;

    // Vanta-family parameters the switch rule watches.
    constexpr int setupPresetNumber = 38;
    constexpr int setupPresetSourceNumber = 39;
    constexpr int arcadeModeNumber = 34;
    // SetupPreset holds this when the active preset is a source preset, not a slot.
    constexpr int noPresetSlot = 128;

    // Both instances share one list of limits, so an instance B number is first brought back to
    // its instance A counterpart. A few limits still differ: parameter 20 ends at 2 on A, but
    // parametersPerInstance + 20 ends at 3.
    int kr404Maximum (int number) noexcept
    {
        const bool instanceB = number >= parametersPerInstance;
        const int p = instanceB ? number - parametersPerInstance : number;

        switch (p)
        {
            case 0: case 6: case 13: case 17: case 38:   return 1;
            case 1: case 18: case 26: case 29:           return instanceB ? 2 : 1;
            case 2: case 10:                             return 7;
            case 3:                                      return 30;
            case 7:                                      return 5;
            case 8: case 9:                              return 49;
            case 20:                                     return instanceB ? 3 : 2;
            case 21: case 22: case 23: case 24: case 25: return 40;
            case 30: case 34:                            return 63;
            case 35: case 36:                            return 107;
            default:                                     return defaultMaximum;
        }
    }

    int vantaMaximum (int number) noexcept
    {
        switch (number)
        {
            case 0: case 5: case 6: case 16: case 17: case 18: return 1;
            case 1: case 7: case 13:                           return 7;
            case 2:                                            return 30;
            case 8:                                            return 31;
            case 9: case 10: case 11: case 12:                 return 125;
            case 19: case 20: case 21: case 22: case 23:       return 40;
            // Levels are held raw, 0 = -95 dB: OutVolume and Arcade Level end at 0 dB,
            // SetupLevel at +12 dB.
            case 24: case 33:                                  return 95;
            case 35:                                           return 107;
            // One above the default maximum: clamped to 127, the "no slot" value 128 would turn
            // into an ordinary slot number and the switch rule would miss it.
            case setupPresetNumber:                            return noPresetSlot;
            default:                                           return defaultMaximum;
        }
    }

    bool presetHasName (const MainTraitement& controller, int slot)
    {
        return controller.getPresetName (slot).isNotEmpty();
    }

    // The range is checked here because the flags are a plain indexed array; a slot outside it
    // counts as not arcade.
    uint8_t presetArcadeFlag (const MainTraitement& controller, int slot)
    {
        if (slot < 0 || slot >= MainTraitement::numPresetNames)
            return 0;

        return controller.mPresetArcadeFlags[(size_t) slot].load();
    }

    // Runs before the new value is stored: the entry being set still holds its old value.
    void applyPresetSwitchRule (MainTraitement& controller, int number, int value)
    {
        if (number != setupPresetNumber && number != setupPresetSourceNumber)
            return;

        // For both parameters the value is looked up as a preset slot, and a slot without a name
        // does not count as a switch.
        if (controller.mPresetSwitchEnabled.load() != 1 || ! presetHasName (controller, value))
            return;

        // A real slot brings its own arcade flag, which decides the editing mode.
        if (number == setupPresetNumber && value != noPresetSlot)
        {
            controller.mPresetSwitched = 1;
            controller.mModeSwitchPending = 1;
            controller.mEditingMode = presetArcadeFlag (controller, value);
        }
        else if (number == setupPresetSourceNumber
                 && parameterTable.get (setupPresetNumber).value == noPresetSlot)
        {
            // With no slot active there is no per-slot flag, so the mode comes from the mirrored
            // arcade parameter. That entry must already be up to date, as it is when parameters
            // arrive in ascending order (34 before 39).
            controller.mPresetSwitched = 1;
            controller.mModeSwitchPending = 1;
            controller.mParametersChanged = 1;
            controller.mArcadeMode = parameterTable.get (arcadeModeNumber).value != 0 ? 1 : 0;
            controller.mEditingMode = controller.mArcadeMode.load();
        }
    }

    int connectedProductType() noexcept
    {
        if (auto* controller = MainTraitement::getInstance())
            return controller->mProductType.load();

        return 0;
    }
}

//==============================================================================
ParameterEntry ParameterMirrorTable::get (int index) const noexcept
{
    if (! inTable (index))
        return {};

    // The two loads are separate, so the pair can mix an older value with a flag raised in
    // between.
    return { mValues[(size_t) index].load (std::memory_order_acquire),
             mChanged[(size_t) index].load (std::memory_order_acquire) };
}

void ParameterMirrorTable::store (int index, int value) noexcept
{
    if (! inTable (index))
        return;

    // The value goes in before the flag: a consumer that sees the flag raised and then reads the
    // value gets this one or a newer one. Swapped, it could clear the flag and keep the old value.
    mValues[(size_t) index].store (value, std::memory_order_release);
    mChanged[(size_t) index].store (1, std::memory_order_release);
}

void ParameterMirrorTable::clearChanged (int index) noexcept
{
    // Looks before writing, so polling an unchanged entry does not write to memory the other
    // threads share.
    if (inTable (index) && mChanged[(size_t) index].load (std::memory_order_relaxed) != 0)
        mChanged[(size_t) index].store (0, std::memory_order_release);
}

// Lowers the flags, so consumers that go by the flag do not notice the new values.
void ParameterMirrorTable::fill (int value) noexcept
{
    for (size_t i = 0; i < (size_t) size; ++i)
    {
        mValues[i].store (value, std::memory_order_relaxed);
        mChanged[i].store (0, std::memory_order_release);
    }
}

//==============================================================================
ParameterEntry getParameter (int number, int instance) noexcept
{
    // Instance B follows A in the same table, parametersPerInstance entries further on.
    return parameterTable.get (number + parametersPerInstance * instance);
}

ParameterEntry getParameterEntry (int index) noexcept
{
    return parameterTable.get (index);
}

void clearParameterChanged (int index) noexcept
{
    parameterTable.clearChanged (index);
}

void setParameterFromDevice (int index, int value)
{
    if (! inTable (index))
        return;

    auto* controller = MainTraitement::getInstance();
    // Read once, so the clamp and the switch rule work with the same model even if another thread
    // changes it meanwhile.
    const int productType = controller != nullptr ? controller->mProductType.load() : 0;
    const int clamped = clampParameterValueFor (productType, index, value);

    // The rule gets the clamped value, the same one that is stored below.
    if (controller != nullptr && isVantaFamily (productType))
        applyPresetSwitchRule (*controller, index, clamped);

    parameterTable.store (index, clamped);
}

void setPresetBlockValue (int index, int value) noexcept
{
    presetBlockTable.store (index, value);
}

int getIntTableValue (int index) noexcept
{
    if (! inTable (index))
        return -1;

    return statusValues[(size_t) index].load (std::memory_order_acquire);
}

void setIntTableValue (int index, int value) noexcept
{
    if (inTable (index))
        statusValues[(size_t) index].store (value, std::memory_order_release);
}

int clampParameterValue (int number, int value) noexcept
{
    return clampParameterValueFor (connectedProductType(), number, value);
}

int clampParameterValueFor (int productType, int number, int value) noexcept
{
    // A model of neither family gets 0..127 for every parameter.
    int maximum = defaultMaximum;

    if (isKR404Family (productType))
        maximum = kr404Maximum (number);
    else if (isVantaFamily (productType))
        maximum = vantaMaximum (number);

    // The lower end is 0, so the "unknown" value -1 comes out as 0.
    return std::clamp (value, 0, maximum);
}

void resetParameterMirror() noexcept
{
    // Written straight to the table, past the clamp, so -1 stays -1. The preset block table is
    // left as it is.
    parameterTable.fill (-1);

    for (auto& value : statusValues)
        value.store (-1, std::memory_order_release);
}

void fillParameterMirrorOnLinkOpen()
{
    auto* controller = MainTraitement::getInstance();

    for (int i = 0; i < ParameterMirrorTable::size; ++i)
    {
        if (controller != nullptr && i < MainTraitement::numPresetNames)
        {
            // Names go before the parameters of the same pass: when entries 38 and 39 are set to
            // 0, slot 0 has already lost its name, so the switch rule does not take the refill for
            // a preset switch.
            controller->setPresetName (i, {});
            controller->mPresetArcadeFlags[(size_t) i] = 0;
        }

        // Unlike resetParameterMirror this goes through the clamp and raises the flag, so each
        // entry ends as 0 and changed.
        setParameterFromDevice (i, -1);
        setIntTableValue (i, -1);
    }
}

//==============================================================================
int vantaValueForSend (int number, int value) noexcept
{
    switch (number)
    {
        case 3: case 4: case 14: case 15: case 27:
            // The percent itself is the table index; other parameters are sent unchanged.
            return (int) percentToDeviceValue[value];
        default:
            return value;
    }
}

int kr404ValueForSend (int number, float value) noexcept
{
    // Truncated toward zero as the unit's integer scale wants; kept inside int first so that
    // a wild float cannot make the conversion undefined.
    constexpr float intLimit = 1.0e9f;
    // NaN and infinity become 0; 63.9 becomes 63 and -0.5 becomes 0.
    const int truncated = std::isfinite (value) ? (int) std::clamp (value, -intLimit, intLimit) : 0;

    switch (number)
    {
        case 4: case 5: case 11: case 12: case 37:
            // Looked up after truncation, so 50.7 percent uses the entry for 50.
            return (int) percentToDeviceValue[truncated];
        default:
            return truncated;
    }
}
