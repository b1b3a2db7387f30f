/*
 * Finds, reads, builds and checks firmware packages, with the model number choosing between two
 * forms: models 3 and 4 use one file whose header is unmasked to get model and version, models 1
 * and 6 use a pair of files whose name gives them. findNewest reports only a version, while
 * chooseUpdatePackage also returns the files and applies a lowest major version. Both scan one
 * folder, keep the best candidate so far and call the caller's file check last. checkUpdatePackage
 * then looks at the chosen files again, since they may have changed on disk after the choice.
 */
#include "device/FirmwarePackages.h"

#include "files/FolderListing.h"
#include "files/RegularFile.h"
#include "usb/ReportCodec.h"

#include <algorithm>

namespace
{
    /** A pair's ".kfb" beside its ".kfa": a regular file, as the listing gives the ".kfa". */
    bool hasSecondHalf (const juce::File& second)
    {
        return second.existsAsFile() && RegularFile::isListable (second);
    }

    // A default File as second stands for a package of one file, so the check is not called with
    // it. For a pair both files must pass.
    bool passes (const FirmwarePackages::FileCheck& fits, const juce::File& first, const juce::File& second = {})
    {
        return ! fits || (fits (first) && (second == juce::File() || fits (second)));
    }

    /** The check is made only of a candidate that would be kept: files are not read for an
        older version than one already found. */
    void keepNewer (std::optional<FirmwareVersion>& kept, FirmwareVersion candidate, const FirmwarePackages::FileCheck& fits,
                    const juce::File& first, const juce::File& second = {})
    {
        // The comparison is strict, so an equal version never triggers another check. A candidate
        // that fails the check leaves kept as it was, and an older package can still be taken
        // after it.
        if ((! kept.has_value() || candidate.isNewerThan (*kept)) && passes (fits, first, second))
            kept = candidate;
    }

    // Reads only the six header bytes, not the image. A file that cannot be opened, is shorter
    // than that or names another model gives nothing, so the scan passes over it.
    std::optional<FirmwareVersion> readKfuVersion (const juce::File& file, int productType)
    {
        const auto in = RegularFile::open (file);
        uint8_t header[FirmwarePackages::headerSize] {};

        if (in == nullptr || in->read (header, (int) sizeof (header)) != (int) sizeof (header))
            return std::nullopt;

        const auto package = FirmwarePackages::readPackageHeader (header);

        if (package.productType != productType)
            return std::nullopt;

        return package.version;
    }

    /** "<prefix><major>_<minor>": each number its leading digits, 0 when there are none. */
    std::optional<FirmwareVersion> parsePairName (const juce::String& baseName, const juce::String& prefix)
    {
        // Each name starts with an empty prefix, so without the first test a model that has no
        // pair prefix would accept any file name.
        if (prefix.isEmpty() || ! baseName.startsWith (prefix))
            return std::nullopt;

        // Major and minor are compared as whole numbers, not as decimals: "Corvane_KR404_v3_10"
        // gives 3 and 10, which is newer than 3 and 4.
        FirmwareVersion version;
        ReportCodec::Transfer::versionFromName (baseName.toStdString(), prefix.toStdString(), version.major, version.minor);
        return version;
    }
}

// The caller must supply at least six bytes, as byte 5 is read without a length check. Xor with
// the same mask undoes itself: a stored 0xA6 gives 0xA6 ^ 0xA5 = 3, the model number.
FirmwarePackages::PackageHeader FirmwarePackages::readPackageHeader (const uint8_t* header)
{
    return { header[1] ^ headerMask, { header[4] ^ headerMask, header[5] ^ headerMask } };
}

// Starts from 19 zeroed bytes, masks the three that carry meaning and appends the image, so the
// result is 19 + imageSize bytes long. The model and both version numbers are cut to their low
// eight bits, so values above 255 do not survive a round trip through readPackageHeader.
juce::MemoryBlock FirmwarePackages::makePackage (int productType, FirmwareVersion version, const void* image, size_t imageSize)
{
    juce::MemoryBlock package ((size_t) packageHeaderSize, true);
    auto* header = static_cast<uint8_t*> (package.getData());
    header[1] = (uint8_t) (productType ^ headerMask);
    header[4] = (uint8_t) (version.major ^ headerMask);
    header[5] = (uint8_t) (version.minor ^ headerMask);

    // With a size of 0 the image pointer is not used, and the package is the header alone, which
    // checkUpdatePackage refuses as cut short.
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

std::optional<FirmwareVersion> FirmwarePackages::findNewest (const juce::File& folder, int productType, const FileCheck& fits)
{
    std::optional<FirmwareVersion> newest;

    if (productType == 3 || productType == 4)
    {
        for (const auto& file : FolderListing::findChildFiles (folder, juce::File::findFiles, "*.kfu"))
            if (auto version = readKfuVersion (file, productType))
                keepNewer (newest, *version, fits, file);
    }
    else if (productType == 1 || productType == 6)
    {
        const auto prefix = getPackagePrefix (productType);

        for (const auto& file : FolderListing::findChildFiles (folder, juce::File::findFiles, "*.kfa"))
        {
            const auto second = file.withFileExtension ("kfb");

            // A ".kfa" without its ".kfb" is an incomplete package and must not count, however new
            // its name says it is.
            if (! hasSecondHalf (second))
                continue;

            if (auto version = parsePairName (file.getFileNameWithoutExtension(), prefix))
                keepNewer (newest, *version, fits, file, second);
        }
    }

    // Still empty for a model of neither family, as no branch above ran for it.
    return newest;
}

namespace
{
    // The update screen takes Vanta-family packages from 2.0 and KR-404 family pairs from 3.0.
    constexpr int lowestVantaMajor = 2;
    constexpr int lowestKRMajor = 3;

    /** Files of the folder matching the pattern, by name: which of two equal versions is
        "later" must not depend on the order the file system lists them in. */
    juce::Array<juce::File> listByName (const juce::File& folder, const juce::String& pattern)
    {
        auto files = FolderListing::findChildFiles (folder, juce::File::findFiles, pattern);
        std::sort (files.begin(), files.end(),
                   [] (const juce::File& a, const juce::File& b) { return a.getFileName().compare (b.getFileName()) < 0; });
        return files;
    }

    // Accepts a version equal to the best one, unlike isNewerThan. With the files visited in name
    // order, this is what lets the later name win a tie.
    bool outranks (FirmwareVersion version, FirmwareVersion best, int lowestMajor)
    {
        return version.major >= lowestMajor
            && (version.major > best.major || (version.major == best.major && version.minor >= best.minor));
    }
}

std::optional<FirmwarePackages::UpdatePackage> FirmwarePackages::chooseUpdatePackage (const juce::File& folder, int productType,
                                                                                       const FileCheck& fits)
{
    std::optional<UpdatePackage> chosen;
    // Starts at 0.0, which any version reaching the lowest major outranks, so the first acceptable
    // file needs no special case.
    FirmwareVersion best;

    if (productType == 3 || productType == 4)
    {
        for (const auto& file : listByName (folder, "*.kfu"))
        {
            // The check stands last so that it runs only for a file that would be chosen. When it
            // refuses one, chosen and best stay unchanged together, and a later file of a lower
            // version than the refused one can still win.
            if (auto version = readKfuVersion (file, productType);
                version.has_value() && outranks (*version, best, lowestVantaMajor) && passes (fits, file))
            {
                chosen = UpdatePackage { file, {}, *version };
                best = *version;
            }
        }
    }
    else if (productType == 1 || productType == 6)
    {
        for (const auto& file : listByName (folder, "*.kfa"))
        {
            const auto second = file.withFileExtension ("kfb");
            const auto version = versionFromPairName (file.getFileNameWithoutExtension(), productType);

            // The same order as for single files: name, second half and rank are settled before
            // the check is called on both files.
            if (version.has_value() && hasSecondHalf (second) && outranks (*version, best, lowestKRMajor) && passes (fits, file, second))
            {
                chosen = UpdatePackage { file, second, *version };
                best = *version;
            }
        }
    }

    return chosen;
}

// Decides from names and version alone, without touching the disk. For a ".kfu" the version
// argument counts, as its name carries none; for a pair the version is read from the name and the
// argument is not used.
bool FirmwarePackages::screenTakes (int productType, FirmwareVersion version, const juce::String& firstName, const juce::String& secondName)
{
    if (productType == 3 || productType == 4)
        return version.major >= lowestVantaMajor && firstName.endsWithIgnoreCase (".kfu") && secondName.isEmpty();

    if (productType != 1 && productType != 6)
        return false;

    // The leading slash only makes an absolute path, which juce::File expects, so that its name
    // functions can split off the extension.
    const juce::File first ("/" + firstName);
    const auto pairName = versionFromPairName (first.getFileNameWithoutExtension(), productType);
    // The second name must match exactly, letter case included: "Corvane_KR404_v3_4.kfa" goes only
    // with "Corvane_KR404_v3_4.kfb".
    return first.hasFileExtension ("kfa") && secondName == first.withFileExtension ("kfb").getFileName()
        && pairName.has_value() && pairName->major >= lowestKRMajor;
}

juce::Result FirmwarePackages::checkUpdatePackage (const UpdatePackage& package, int productType)
{
    const bool vanta = productType == 3 || productType == 4;
    const bool kr = productType == 1 || productType == 6;

    if (! vanta && ! kr)
        return juce::Result::fail ("This unit takes no firmware file from the computer.");

    // The second file is looked at only for a pair; a ".kfu" package leaves it as a default File,
    // which does not exist.
    if (! package.first.existsAsFile() || package.first.getSize() == 0
        || (kr && (! package.second.existsAsFile() || package.second.getSize() == 0)))
        return juce::Result::fail ("The firmware file is missing or empty.");

    if (vanta)
    {
        const auto in = RegularFile::open (package.first);
        uint8_t header[headerSize] {};

        if (in == nullptr || in->read (header, (int) sizeof (header)) != (int) sizeof (header))
            return juce::Result::fail ("The firmware file cannot be read.");

        // A package needs at least one image byte behind its 19-byte header. Files of 1 to 5 bytes
        // already failed the read above, those of 6 to 19 bytes fail here, and from 20 bytes on
        // the model decides.
        if (package.first.getSize() <= packageHeaderSize)
            return juce::Result::fail ("The firmware file is cut short.");

        if (readPackageHeader (header).productType != productType)
            return juce::Result::fail ("The firmware file is not made for this unit.");
    }

    return juce::Result::ok();
}

// The minor number is a plain integer, so { 3, 4 } is the version written 3.04, and 3.14 lies ten
// minor versions above it.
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
