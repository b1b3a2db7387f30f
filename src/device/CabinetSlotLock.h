#pragma once

#include <juce_core/juce_core.h>

/** Held while the USB reader takes over a cabinet list from the unit, and by code on the
    message thread that must see one list whole rather than half of the next. */
juce::CriticalSection& getCabinetSlotLock();
