#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** How the web clients install a downloaded cabinet package or information file: through
    the cabinet-file reader's unpacking, installed here so the web code needs no more of it. */
namespace CabinetUnpack
{
    using Unpacker = std::function<bool (const juce::File& package, bool informationOnly)>;

    /** Installs the unpacking (null restores the default, which unpacks nothing and fails). */
    void setUnpacker (Unpacker unpacker);

    /** Unpacks package; false when it could not be unpacked. */
    bool unpack (const juce::File& package, bool informationOnly);
}
