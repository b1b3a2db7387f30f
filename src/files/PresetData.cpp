/*
 * Converts one single-instance preset between memory and its XML form, and brings files of older
 * versions to the present meaning of the values. toXmlText walks the element tables to write the
 * header and the one instance; readXml walks the same tables back, then lets the version it has
 * read choose the conversions for microphone, front/back and output level. setValue stores a
 * number as given and getValue limits it on the way out. A record that was read needs initHeader
 * before it is written, since the body is written in the newest form whatever version the header
 * names.
 */
#include "files/PresetData.h"

#include "device/MainTraitement.h"
#include "device/ProgramVersion.h"
#include "device/SafeFileWriter.h"
#include "files/XmlInput.h"
#include "files/XmlOutput.h"

#include <cmath>

// A row's position is the index getValue and setValue take. Rows 8 to 12 have the range 0 to 0, so
// getValue gives 0 for them whatever is stored.
const std::array<PresetValueSpec, presetValueCount> presetValueTable {{
    { 0, 0, 0, 1 },   { 1, 4, 0, 7 },    { 2, 10, 0, 30 },  { 3, 64, 0, 127 }, { 4, 64, 0, 127 },
    { 5, 1, 0, 1 },   { 6, 1, 0, 1 },    { 7, 0, 0, 4 },    { 8, 0, 0, 0 },    { 9, 0, 0, 0 },
    { 10, 0, 0, 0 },  { 11, 0, 0, 0 },   { 12, 0, 0, 0 },   { 13, 5, 0, 7 },   { 14, 0, 0, 127 },
    { 15, 0, 0, 127 }, { 16, 1, 0, 1 },  { 17, 0, 0, 1 },   { 18, 0, 0, 1 },   { 19, 20, 0, 40 },
    { 20, 20, 0, 40 }, { 21, 20, 0, 40 }, { 22, 20, 0, 40 }, { 23, 20, 0, 40 }, { 24, 89, 0, 95 },
    { 25, 0, 0, 1 },  { 26, 0, 0, 7 },   { 27, 63, 0, 127 }, { 28, 0, 0, 1 },  { 29, 10, 0, 30 },
    { 30, 22, 0, 44 }, { 31, 22, 0, 44 }, { 32, 20, 0, 40 }, { 33, 89, 0, 95 }, { 34, 0, 0, 1 },
}};

// Must stay ascending, as nearestTableIndex stops at the first entry above x. Level 89 is -6 dB
// and is written as entry 76 (-5.78); entry 76 read back gives 89.22, rounded to 89.
const std::array<double, levelDbTableSize> levelDbTable {{
    -97.61, -92.65, -88.28, -84.37, -80.83, -77.6, -74.62, -71.87, -69.31, -66.91, -64.66, -62.54, -60.53, -58.63, -56.82, -55.09,
    -53.44, -51.86, -50.34, -48.88, -47.48, -46.13, -44.83, -43.57, -42.35, -41.17, -40.03, -38.92, -37.85, -36.8, -35.78, -34.79,
    -33.83, -32.89, -31.97, -31.08, -30.2, -29.35, -28.52, -27.7, -26.9, -26.12, -25.35, -24.6, -23.87, -23.15, -22.44, -21.75,
    -21.06, -20.4, -19.74, -19.09, -18.46, -17.83, -17.22, -16.62, -16.02, -15.44, -14.86, -14.29, -13.74, -13.19, -12.64, -12.11,
    -11.58, -11.06, -10.55, -10.05, -9.55, -9.06, -8.57, -8.09, -7.62, -7.15, -6.69, -6.23, -5.78, -5.34, -4.9, -4.47,
    -4.04, -3.61, -3.19, -2.78, -2.37, -1.96, -1.56, -1.16, -0.77, -0.38, 0.0, 0.38, 0.76, 1.13, 1.5, 1.87,
    2.23, 2.59, 2.95, 3.3, 3.65, 3.99, 4.33, 4.67, 5.01, 5.34, 5.67, 6.0, 6.32, 6.65, 6.96, 7.28,
    7.59, 7.9, 8.21, 8.52, 8.82, 9.12, 9.42, 9.72, 10.01, 10.3, 10.59, 10.88, 11.16, 11.44, 11.72, 12.0,
}};

namespace
{
    constexpr const char* rootTag = "CVN";
    constexpr const char* instancesTag = "INSTANCES";
    constexpr const char* instanceTag = "INSTANCE";
    constexpr const char* idAttribute = "ID";
    using PresetXml::valueAttribute;
    using PresetXml::cabinetNameTag;
    constexpr const char* frontBackTag = "CVN_FRONTBACK";
    constexpr const char* levelTag = "CVN_LEVEL_OUT_L";
    constexpr const char* levelDbTag = "CVN_LEVEL_OUT_L_DB";

    constexpr int levelIndex = 24;
    constexpr int micIndex = 13;
    constexpr int frontBackIndex = 16;
    constexpr int zeroDbLevel = OlderPresetFiles::zeroDbLevel;
    using PresetXml::maxStoredLevel;
    constexpr int firstDbLevelVersion = 8;

    /** Older files numbered the microphones differently. */
    constexpr int olderMicrophones[] = { 7, 0, 3, 4, 2, 6, 5, 1 };

    /** The value elements in the writer's order, with the value each carries
        (the cabinet name stands at position 7, the level elements at the end). */
    struct ValueElement { const char* tag; int index; };

    constexpr ValueElement elementsBeforeName[] = {
        { "CVN_AMP_BYPASS", 0 }, { "CVN_AMP_MODEL", 1 }, { "CVN_AMP_GAIN", 2 },
        { "CVN_AMP_PRESENCE", 3 }, { "CVN_AMP_DEPTH", 4 }, { "CVN_AMP_CHARACTER", 5 },
    };

    // Follows the order in the file, not that of the indices: value 7 comes before 6. Value 24 is
    // absent because the level is written as two elements of its own, and 34 because the header
    // carries the arcade flag.
    constexpr ValueElement elementsAfterName[] = {
        { "CVN_MODESIMU", 7 }, { "CVN_SIMU_BYPASS", 6 }, { "CVN_MIC", 13 }, { "CVN_DISTANCE", 14 },
        { "CVN_CENTER", 15 }, { "CVN_FRONTBACK", 16 }, { "CVN_EQ_BYPASS", 17 }, { "CVN_EQ_MODE", 18 },
        { "CVN_EQ_F0", 19 }, { "CVN_EQ_F1", 20 }, { "CVN_EQ_F2", 21 }, { "CVN_EQ_F3", 22 }, { "CVN_EQ_F4", 23 },
        { "CVN_REVERB_ON_OFF", 25 }, { "CVN_REVERB_ROOM", 26 }, { "CVN_REVERB_DRY_WET", 27 },
        { "CVN_ARCADE_GUITARBASS", 28 }, { "CVN_ARCADE_POWERAMP", 29 }, { "CVN_ARCADE_DISTANCE", 30 },
        { "CVN_ARCADE_TONE", 31 }, { "CVN_ARCADE_CONTOUR", 32 }, { "CVN_ARCADE_LEVEL", 33 },
    };

    struct HeaderElement { const char* tag; uint8_t PresetData::Header::* field; };

    constexpr HeaderElement headerElements[] = {
        { "CVN_PRODUCT", &PresetData::Header::product },
        { "CVN_VERSION", &PresetData::Header::version },
        { "CVN_ROUTING", &PresetData::Header::routing },
        { "CVN_GLOBAL_LEVEL_IN", &PresetData::Header::globalLevelIn },
        { "CVN_GLOBAL_LEVEL_OUT", &PresetData::Header::globalLevelOut },
        { "CVN_NB_INST", &PresetData::Header::instanceCount },
        { "CVN_LINK_PAMP", &PresetData::Header::linkPowerAmp },
        { "CVN_VER_SOFT_MAJ", &PresetData::Header::softMajor },
        { "CVN_VER_SOFT_INT", &PresetData::Header::softIntermediate },
        { "CVN_VER_SOFT_MIN", &PresetData::Header::softMinor },
        { "CVN_VER_HARD_MAJ", &PresetData::Header::hardMajor },
        { "CVN_VER_HARD_MIN", &PresetData::Header::hardMinor },
        { "CVN_IS_ARCADE_PRESET", &PresetData::Header::arcade },
    };

    void addValue (juce::XmlElement& parent, const char* tag, int value)
    {
        parent.createNewChildElement (tag)->setAttribute (valueAttribute, value);
    }

    juce::XmlElement::TextFormat presetTextFormat()
    {
        juce::XmlElement::TextFormat format;
        format.customEncoding = "UTF-8";
        format.dtd = {};
        format.lineWrapLength = 60;
        return format;
    }
}

int nearestTableIndex (const double* table, int count, double x)
{
    if (count <= 0)
        return 0;

    // This test and the next leave x between the first and the last entry, so table[i - 1] exists
    // in the loop below.
    if (x < table[0])
        return 0;

    if (x >= table[count - 1])
        return count - 1;

    for (int i = 1; i < count; ++i)
    {
        // The first entry above x and the one before it are the two candidates. For x = -6 they
        // are -5.78 at 76 and -6.23 at 75; 0.22 is less than 0.23, so 76 wins.
        if (x < table[i])
            return (table[i] - x) < (x - table[i - 1]) ? i : i - 1;
    }

    return count - 1;
}

int roundHalfEven (double x)
{
    return (int) std::nearbyint (x);
}

namespace OlderPresetFiles
{
    std::optional<int> microphone (int stored)
    {
        if (stored < 0 || stored >= (int) std::size (olderMicrophones))
            return std::nullopt;

        // The stored number is a position in the older list: 0 stands for microphone 7, 1 for
        // microphone 0.
        return olderMicrophones[stored];
    }

    bool frontBackStoredAsIs (int version, int product, int major, int intermediate, int minor)
    {
        return version == 4 && product == 1 && major == 3 && intermediate == 0 && minor >= 3 && minor <= 5;
    }

    std::optional<int> levelFromIndex (int index)
    {
        if (index < 0 || index >= levelDbTableSize)
            return std::nullopt;

        // Entry 90 gives 95 and entry 127 gives 107; entry 0 gives -3, which readXml later raises
        // to 0.
        return roundHalfEven (levelDbTable[(size_t) index] + zeroDbLevel);
    }
}

int presetProductCode (int productType)
{
    switch (productType)
    {
        case 1: return 1;
        case 2: return 2;
        case 3: return 4;
        case 4: return 5;
        case 6: return 7;
        // Model 5 lands here too; 255 is also what a header field holds before it is set.
        default: return 255;
    }
}

//==============================================================================
PresetData::PresetData()
{
    for (int i = 0; i < presetValueCount; ++i)
        values[(size_t) i] = presetValueTable[(size_t) i].defaultValue;
}

void PresetData::initHeader (bool arcade)
{
    // A fresh header leaves 255 in the fields not set below: routing, the global levels and the
    // power amp link. Without a controller, the product and the hardware version stay at 255 as
    // well.
    header = Header {};
    header.version = fileVersion;
    header.instanceCount = 1;
    header.softMajor = (uint8_t) gProgramVersion[0];
    header.softIntermediate = (uint8_t) gProgramVersion[1];
    header.softMinor = (uint8_t) gProgramVersion[2];
    header.arcade = arcade ? 1 : 0;

    if (auto* controller = MainTraitement::getInstance())
    {
        header.product = (uint8_t) presetProductCode (controller->mProductType.load());
        header.hardMajor = controller->mFirmwareVersion[2].load();
        header.hardMinor = controller->mFirmwareVersion[3].load();
    }
}

int PresetData::getValue (int index) const
{
    if (index < 0 || index >= presetValueCount)
        return 0;

    if (index == arcadeFlagIndex)
        return header.arcade;

    const auto& valueLimits = presetValueTable[(size_t) index];
    return juce::jlimit (valueLimits.minimum, valueLimits.maximum, values[(size_t) index]);
}

void PresetData::setValue (int index, int value)
{
    if (index >= 0 && index < presetValueCount)
        values[(size_t) index] = value;
}

juce::String PresetData::toXmlText() const
{
    juce::XmlElement root (rootTag);

    for (const auto& element : headerElements)
        addValue (root, element.tag, header.*element.field);

    auto* instances = root.createNewChildElement (instancesTag);

    // The single instance of the Vanta family.
    {
        auto* instance = instances->createNewChildElement (instanceTag);
        instance->setAttribute (idAttribute, 0);

        for (const auto& element : elementsBeforeName)
            addValue (*instance, element.tag, values[(size_t) element.index]);

        instance->createNewChildElement (cabinetNameTag)->setAttribute (valueAttribute, cabinetName);

        for (const auto& element : elementsAfterName)
        {
            int value = values[(size_t) element.index];

            // The file holds front/back the other way round from memory, so 0 is written as 1 and
            // any other value as 0; readXml turns it back.
            if (element.index == frontBackIndex)
                value = value == 0 ? 1 : 0;

            addValue (*instance, element.tag, value);
        }

        // The level is written twice from one number, as the nearest entry of the older scale and
        // as plain dB. Level 89 gives index 76 and -6 dB. For files of version 8 and later readXml
        // uses the dB element.
        const int db = values[(size_t) levelIndex] - zeroDbLevel;
        addValue (*instance, levelTag, nearestTableIndex (levelDbTable.data(), levelDbTableSize, (double) db));
        addValue (*instance, levelDbTag, db);
    }

    return XmlOutput::toText (root, presetTextFormat());
}

bool PresetData::writeXml (const juce::File& file) const
{
    return SafeFileWriter::write (file, toXmlText());
}

void PresetData::readXml (const juce::XmlElement& root)
{
    // A header element the file lacks reads as 0, so a file without a version takes
    // the conversions of the oldest files.
    header = Header {};

    for (const auto& element : headerElements)
    {
        header.*element.field = 0;

        if (auto* child = root.getChildByName (element.tag))
            header.*element.field = (uint8_t) child->getIntAttribute (valueAttribute, 0);
    }

    // Defaults go in first, so an element the file lacks does not keep the number of the preset
    // held before.
    for (int i = 0; i < presetValueCount; ++i)
        values[(size_t) i] = presetValueTable[(size_t) i].defaultValue;

    auto* instances = root.getChildByName (instancesTag);

    if (instances == nullptr)
        return;

    // Kept until after the loop because their meaning depends on the version. If several instances
    // are read, the last one that has the element counts.
    const juce::XmlElement* frontBack = nullptr;
    const juce::XmlElement* level = nullptr;
    const juce::XmlElement* levelDb = nullptr;

    for (auto* instance : instances->getChildIterator())
    {
        // An instance without an ID counts as 0 and is read; the first with 1 or more ends the
        // loop, and what follows it is not looked at.
        if (instance->getIntAttribute (idAttribute, 0) >= 1)
            break;

        auto readElement = [&] (const ValueElement& element)
        {
            if (auto* child = instance->getChildByName (element.tag))
                values[(size_t) element.index] = child->getIntAttribute (valueAttribute, 0);
        };

        for (const auto& element : elementsBeforeName)
            readElement (element);

        for (const auto& element : elementsAfterName)
            readElement (element);

        if (auto* name = instance->getChildByName (cabinetNameTag))
            cabinetName = name->getStringAttribute (valueAttribute);

        if (auto* e = instance->getChildByName (frontBackTag))   frontBack = e;
        if (auto* e = instance->getChildByName (levelTag))       level = e;
        if (auto* e = instance->getChildByName (levelDbTag))     levelDb = e;
    }

    // The default goes through the older list too: with no microphone in the file, 5 becomes 6,
    // and the fallback gives the same 6.
    if (header.version <= OlderPresetFiles::lastMicrophoneListVersion)
    {
        // A number the older list has no entry for counts as absent.
        values[micIndex] = OlderPresetFiles::microphone (values[micIndex])
                               .value_or (*OlderPresetFiles::microphone (presetValueTable[micIndex].defaultValue));
    }

    const bool frontBackAsIs = OlderPresetFiles::frontBackStoredAsIs (header.version, header.product, header.softMajor,
                                                                      header.softIntermediate, header.softMinor);

    // readElement has already stored the number as the file has it, which suits the as-is files;
    // for the others it is turned round here, undoing what toXmlText does. Without the element the
    // default stays and is not turned.
    if (frontBack != nullptr && ! frontBackAsIs)
        values[frontBackIndex] = frontBack->getIntAttribute (valueAttribute, 0) == 0 ? 1 : 0;

    // The version picks one of three readings: up to 4 the number is the level itself, from 5 to 7
    // it is an entry of levelDbTable, and from 8 the dB element counts. A missing element or an
    // index without entry leaves the default 89.
    if (header.version < firstDbLevelVersion)
    {
        if (level != nullptr)
        {
            const int r = level->getIntAttribute (valueAttribute, 0);

            if (header.version <= OlderPresetFiles::lastStoredLevelVersion)
                values[levelIndex] = r;
            else if (const auto level = OlderPresetFiles::levelFromIndex (r))
                values[levelIndex] = *level;
        }
    }
    else if (levelDb != nullptr)
    {
        // The dB value is rounded, then moved by the 0 dB level. It is limited first: a number
        // beyond the stored range (or no number at all) in a file must not reach the conversion
        // to an integer.
        const auto db = levelDb->getDoubleAttribute (valueAttribute, 0.0);
        // With 0 dB at 95 the limits are -95 and 32, so the sum stays within 0 to 127: -6 gives
        // 89, and 50 gives 127.
        values[levelIndex] = std::isnan (db) ? zeroDbLevel
                                             : roundHalfEven (juce::jlimit ((double) -zeroDbLevel,
                                                                            (double) (maxStoredLevel - zeroDbLevel), db))
                                                   + zeroDbLevel;
    }

    // Needed for the older readings, which are not limited above: 200 in a version-4 file becomes
    // 127. The value's own range ends at 95, and getValue applies that one.
    values[levelIndex] = juce::jlimit (0, maxStoredLevel, values[levelIndex]);
}

int PresetData::readFile (const juce::File& file)
{
    if (file.getFileExtension() != ".cvn")
        return 1;

    auto root = XmlInput::parseFile (file, XmlInput::Kind::preset);

    // Parsing comes before readXml changes anything, which is what leaves the record as it was on
    // failure.
    if (root == nullptr)
        return 2;

    readXml (*root);
    return 0;
}

int PresetData::readXmlText (const juce::String& text)
{
    // The same path as readFile without the extension test, so text that does not parse gives 1
    // here where readFile gives 2.
    auto root = XmlInput::parse (text, XmlInput::Kind::preset);

    if (root == nullptr)
        return 1;

    readXml (*root);
    return 0;
}
