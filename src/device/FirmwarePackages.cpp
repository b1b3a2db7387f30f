#include "device/FirmwarePackages.h"

#include "files/FolderListing.h"
#include "usb/ReportCodec.h"

namespace
{
    void keepNewer (std::optional<FirmwareVersion>& kept, FirmwareVersion candidate)
    {
        if (! kept.has_value() || candidate.isNewerThan (*kept))
            kept = candidate;
    }

    std::optional<FirmwareVersion> readKfuVersion (const juce::File& file, int productType)
    {
        juce::FileInputStream in (file);
        uint8_t header[FirmwarePackages::headerSize] {};

        if (! in.openedOk() || in.read (header, (int) sizeof (header)) != (int) sizeof (header))
            return std::nullopt;

        const auto package = FirmwarePackages::readPackageHeader (header);

        if (package.productType != productType)
            return std::nullopt;

        return package.version;
    }

    /** "<prefix><major>_<minor>": each number its leading digits, 0 when there are none. */
    std::optional<FirmwareVersion> parsePairName (const juce::String& baseName, const juce::String& prefix)
    {
        if (prefix.isEmpty() || ! baseName.startsWith (prefix))
            return std::nullopt;

        FirmwareVersion version;
        ReportCodec::Transfer::versionFromName (baseName.toStdString(), prefix.toStdString(), version.major, version.minor);
        return version;
    }
}

FirmwarePackages::PackageHeader FirmwarePackages::readPackageHeader (const uint8_t* header)
{
    return { header[1] ^ headerMask, { header[4] ^ headerMask, header[5] ^ headerMask } };
}

juce::MemoryBlock FirmwarePackages::makePackage (int productType, FirmwareVersion version, const void* image, size_t imageSize)
{
    juce::MemoryBlock package ((size_t) packageHeaderSize, true);
    auto* header = static_cast<uint8_t*> (package.getData());
    header[1] = (uint8_t) (productType ^ headerMask);
    header[4] = (uint8_t) (version.major ^ headerMask);
    header[5] = (uint8_t) (version.minor ^ headerMask);

    if (imageSize > 0)
        package.append (image, imageSize);

    return package;
}

juce::String FirmwarePackages::getPackagePrefix (int productType)
{
    switch (productType)
    {
        case 1:  return "Corvane_KR404_v";
        case 6:  return "Corvane_Orrel_v";
        default: return {};
    }
}

std::optional<FirmwareVersion> FirmwarePackages::versionFromPairName (const juce::String& baseName, int productType)
{
    return parsePairName (baseName, getPackagePrefix (productType));
}

std::optional<FirmwareVersion> FirmwarePackages::findNewest (const juce::File& folder, int productType)
{
    std::optional<FirmwareVersion> newest;

    if (productType == 3 || productType == 4)
    {
        for (const auto& file : FolderListing::findChildFiles (folder, juce::File::findFiles, "*.kfu"))
            if (auto version = readKfuVersion (file, productType))
                keepNewer (newest, *version);
    }
    else if (productType == 1 || productType == 6)
    {
        const auto prefix = getPackagePrefix (productType);

        for (const auto& file : FolderListing::findChildFiles (folder, juce::File::findFiles, "*.kfa"))
        {
            if (! file.withFileExtension ("kfb").existsAsFile())
                continue;

            if (auto version = parsePairName (file.getFileNameWithoutExtension(), prefix))
                keepNewer (newest, *version);
        }
    }

    return newest;
}

std::optional<FirmwareVersion> FirmwarePackages::getMinimumVersion (int productType)
{
    switch (productType)
    {
        case 1:
        case 6:  return FirmwareVersion { 3, 4 };
        case 3:
        case 4:  return FirmwareVersion { 3, 14 };
        default: return std::nullopt;
    }
}
