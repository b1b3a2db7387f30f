/*
 * Thin functions through which values from the unit reach the parameter mirror and changes are
 * flagged on the controller. The mark functions only set a flag to 1 and do nothing when there is
 * no controller.
 */
#include "usb/MirrorAccess.h"

#include "device/MainTraitement.h"
#include "device/ParameterMirror.h"

namespace MirrorAccess
{
    int value (int index) { return getParameterEntry (index).value; }

    int storeFromDevice (int index, int v)
    {
        setParameterFromDevice (index, v);
        // Read back rather than returning v, because the mirror may have stored a different value.
        return getParameterEntry (index).value;
    }

    void storePresetBlockValue (int index, int v) { setPresetBlockValue (index, v); }
    void storeStatusValue (int index, int v) { setIntTableValue (index, v); }
    void linkOpenFill() { fillParameterMirrorOnLinkOpen(); }

    void markParametersChanged()
    {
        if (auto* controller = MainTraitement::getInstance())
            controller->mParametersChanged = 1;
    }

    void markNamesChanged()
    {
        if (auto* controller = MainTraitement::getInstance())
            controller->mNamesChanged = 1;
    }

    void markParameterReceived()
    {
        if (auto* controller = MainTraitement::getInstance())
            controller->mParameterReceived = 1;
    }

    void setPresetArcadeFlag (int slot, bool arcade)
    {
        auto* controller = MainTraitement::getInstance();

        // The slot may come straight from a report byte, so one outside the array is ignored
        // instead of being written past its end.
        if (controller != nullptr && slot >= 0 && slot < MainTraitement::numPresetNames)
            controller->mPresetArcadeFlags[(size_t) slot] = arcade ? 1 : 0;
    }
}
