#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** A firmware version as the unit and the package names give it. */
struct FirmwareVersion
{
    int major = 0;
    int minor = 0;

    bool isNewerThan (FirmwareVersion other) const noexcept
    {
        return major > other.major || (major == other.major && minor > other.minor);
    }

    bool isAtLeast (FirmwareVersion other) const noexcept { return ! other.isNewerThan (*this); }
};

/** The firmware packages of the "Binaries" folder: ".kfu" files for the Vanta
    family (a masked header names model and version), ".kfa" + ".kfb" pairs
    named "<prefix>v<major>_<minor>" for the KR-404 family. */
namespace FirmwarePackages
{
    /** Every byte of a ".kfu" header is stored xor this value. */
    inline constexpr uint8_t headerMask = 0xA5;
    inline constexpr int headerSize = 6;

    /** "Corvane_KR404_v" for model 1, "Corvane_Orrel_v" for model 6, empty otherwise. */
    juce::String getPackagePrefix (int productType);

    /** The version of the newest complete package for that model in the folder
        (not recursive); nothing for a model without packages or when none is there. */
    std::optional<FirmwareVersion> findNewest (const juce::File& folder, int productType);

    /** The minimum firmware this program works with: 3.04 for models 1 and 6,
        3.14 for models 3 and 4; nothing for other models. */
    std::optional<FirmwareVersion> getMinimumVersion (int productType);
}
