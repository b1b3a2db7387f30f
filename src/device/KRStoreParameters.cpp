/*
 * Translates between the numbers and values of the editor's controls and those of the unit, for
 * reads through mirrorEntry and convertRead and for sends through mapSend. It keeps no state; the
 * caller passes in which instance the screen shows.
 */
#include "device/KRStoreParameters.h"

#include "device/ParameterTables.h"

#include <algorithm>

namespace KRStoreParameters
{
namespace
{
    constexpr int maxRaw = 127;

    bool isPercentParameter (int number) noexcept
    {
        return number == 4 || number == 5 || number == 11 || number == 12;
    }

    bool addressesB (int selector, bool screenOnB) noexcept
    {
        return selector == 2 || (selector == 0 && screenOnB);
    }
}

int readTable (int raw) noexcept
{
    const int j = std::clamp (raw, 0, maxRaw);
    // Integer arithmetic rounds to the nearest percent: 64 gives (12800 + 127) / 254 = 50, and 127
    // gives 100.
    return (j * 200 + maxRaw) / (2 * maxRaw);   // floor (j * 100 / 127 + 0.5)
}

int sendTable (int percent) noexcept
{
    return (int) percentToDeviceValue[percent];
}

int mirrorEntry (int number, int selector, bool screenOnB) noexcept
{
    return number < kr404SetupParameterBase && addressesB (selector, screenOnB) ? number + parametersPerInstance
                                                                                 : number;
}

float convertRead (int number, float raw) noexcept
{
    if (isPercentParameter (number))
        return (float) readTable ((int) raw);

    if (number == 37)
        return 2.0f * (float) readTable ((int) raw);

    return raw;
}

Send mapSend (int number, float value, int selector, bool screenOnB) noexcept
{
    Send send;

    if (isPercentParameter (number) || number == 37)
        value = (float) sendTable ((int) value);

    // These two leave before the instance shift below, as preset settings belong to the whole
    // unit.
    if (number == 93 || number == 96)
    {
        send.isMessage = true;
        send.number = number;
        send.value = (int) value;
        send.command = number == 93 ? 101 : 116;
        return send;
    }

    // Only per-instance numbers move: parameter 4 for instance B becomes 43, while a setup number
    // such as 81 stays the same for either instance.
    send.number = number < parametersPerInstance && addressesB (selector, screenOnB) ? number + parametersPerInstance
                                                                                      : number;
    send.value = (int) value;
    return send;
}

bool clearsBothInstances (int number) noexcept
{
    return number == 0 || number == 17;
}
}
