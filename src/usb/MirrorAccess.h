#pragma once

/** The USB threads' way into the parameter mirror and the controller's
    mirror flags: one place that knows where they live. */
namespace MirrorAccess
{
    /** The mirror's value at a raw index 0-255 (-1: no value yet). */
    int value (int index);

    /** Stores a value as the unit reported it (clamped by the mirror); returns what was stored. */
    int storeFromDevice (int index, int value);

    void storePresetBlockValue (int index, int value);
    void storeStatusValue (int index, int value);

    /** The fill the writer performs when it opens the link. */
    void linkOpenFill();

    void markParametersChanged();
    void markNamesChanged();
    void markParameterReceived();
    void setPresetArcadeFlag (int slot, bool arcade);
}
