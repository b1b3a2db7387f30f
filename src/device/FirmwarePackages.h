#pragma once

#include <juce_core/juce_core.h>

#include <functional>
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
    /** Bytes 1 (model), 4 (major) and 5 (minor) of a ".kfu" header are stored xor
        this value; the other header bytes are left as they are. */
    inline constexpr uint8_t headerMask = 0xA5;
    /** The bytes a reader looks at: model and version lie in the first six. */
    inline constexpr int headerSize = 6;
    /** The header the writer sends in a transfer's start message; the image follows. */
    inline constexpr int packageHeaderSize = 19;
    /** Largest firmware file read whole: far above any image a unit holds. */
    inline constexpr size_t maxFileSize = (size_t) 64 * 1024 * 1024;

    /** What a ".kfu" header says: the model it is for and its version. */
    struct PackageHeader
    {
        int productType = 0;
        FirmwareVersion version;
    };

    /** Reads the model and version from the first headerSize bytes of a ".kfu" package. */
    PackageHeader readPackageHeader (const uint8_t* header);

    /** A ".kfu" package of that model and version around the image: the one writer
        of packages for tests, tools and the simulated unit. */
    juce::MemoryBlock makePackage (int productType, FirmwareVersion version, const void* image, size_t imageSize);

    /** "Corvane_KR404_v" for model 1, "Corvane_Orrel_v" for model 6, empty otherwise. */
    juce::String getPackagePrefix (int productType);

    /** The version a ".kfa"/".kfb" base name of that model gives ("<prefix><major>_<minor>");
        nothing when the name lacks the model's prefix. */
    std::optional<FirmwareVersion> versionFromPairName (const juce::String& baseName, int productType);

    /** Whether a file of a package may count: false for one known not to be the firmware its
        name says (the update service named it with other bytes). An empty check takes every file. */
    using FileCheck = std::function<bool (const juce::File&)>;

    /** The version of the newest complete package for that model in the folder
        (not recursive) whose files all pass the check; nothing for a model without packages
        or when none is there. */
    std::optional<FirmwareVersion> findNewest (const juce::File& folder, int productType, const FileCheck& fits);

    /** The files the update screen sends to a unit: a ".kfu" package (second empty) or a
        ".kfa" image with its ".kfb", and the version they carry. */
    struct UpdatePackage
    {
        juce::File first;
        juce::File second;
        FirmwareVersion version;
    };

    /** The package the update screen offers a unit of that model: the newest one of the
        folder (not recursive) whose header (".kfu", major 2 or more) or name (".kfa" with its
        ".kfb", major 3 or more) fits the model and whose files all pass the check; between
        equal versions the one later by file name. Nothing when none fits. */
    std::optional<UpdatePackage> chooseUpdatePackage (const juce::File& folder, int productType, const FileCheck& fits);

    /** Whether the update screen would take, for a unit of that model, the files of an offer
        saved under these names: a ".kfa" and a ".kfb" named alike "<prefix><major>_<minor>"
        with major 3 or more, or a ".kfu" (second name empty) at a version of major 2 or more. */
    bool screenTakes (int productType, FirmwareVersion version, const juce::String& firstName, const juce::String& secondName);

    /** Whether the package can be sent to a unit of that model, read as the unit will take
        it: every file there and not empty, a ".kfu" longer than its header and naming that
        model in it. Fails with the reason a user is shown. */
    juce::Result checkUpdatePackage (const UpdatePackage& package, int productType);

    /** The minimum firmware this program works with: 3.04 for models 1 and 6,
        3.14 for models 3 and 4; nothing for other models. */
    std::optional<FirmwareVersion> getMinimumVersion (int productType);
}
