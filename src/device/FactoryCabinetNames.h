#pragma once

#include <juce_core/juce_core.h>

inline constexpr int vantaFactoryCabinetCount = 32;
inline constexpr int kr404FactoryCabinetCount = 50;

/** Names of the unit's factory cabinets in slot order (data/factory-cabinets/, compiled
    in at build time); the Vanta family's 32 or the KR-404 family's 50, and none for a
    model outside both families. */
juce::StringArray getFactoryCabinetNames (int productType);
