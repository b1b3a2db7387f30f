#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <optional>

/** One value of the single-instance preset: the unit's parameter number, its
    default and its range. */
struct PresetValueSpec
{
    int parameter = 0;
    int defaultValue = 0;
    int minimum = 0;
    int maximum = 0;
};

inline constexpr int presetValueCount = 35;
inline constexpr int levelDbTableSize = 128;

/** The 35 values of a single-instance preset (value 34 is the arcade flag). */
extern const std::array<PresetValueSpec, presetValueCount> presetValueTable;

/** The dB scale of the older output-level index, ascending; entry 90 is 0 dB. */
extern const std::array<double, levelDbTableSize> levelDbTable;

/** The index of the entry of an ascending table nearest to x; a tie goes to the lower index. */
int nearestTableIndex (const double* table, int count, double x);

/** Rounds to the nearest integer, halves to the even neighbour, as the preset readers do. */
int roundHalfEven (double x);

/** Names and limits both XML preset forms share. */
namespace PresetXml
{
    inline constexpr const char* valueAttribute = "value";
    inline constexpr const char* cabinetNameTag = "CVN_NOM_MESURE";
    /** An output level read from a file is kept within a byte's positive range. */
    inline constexpr int maxStoredLevel = 127;
}

/** Rules both XML preset forms share for files of older versions. */
namespace OlderPresetFiles
{
    inline constexpr int lastMicrophoneListVersion = 6;
    inline constexpr int lastStoredLevelVersion = 4;
    inline constexpr int zeroDbLevel = 95;

    /** The microphone a file of version 6 or less means by its number; nothing for a number without entry. */
    std::optional<int> microphone (int stored);

    /** Program 3.0.3 to 3.0.5 wrote front/back the right way round into version-4 KR-404 files. */
    bool frontBackStoredAsIs (int version, int product, int major, int intermediate, int minor);

    /** The output level an older level index stands for (not limited); nothing for an index without entry. */
    std::optional<int> levelFromIndex (int index);
}

/** One single-instance preset in memory, with the XML file form of the Vanta family. */
class PresetData
{
public:
    static constexpr int fileVersion = 9;
    static constexpr int arcadeFlagIndex = 34;

    PresetData();

    /** Sets the header for writing from the connected unit and this program. */
    void initHeader (bool arcade);

    /** Value i clamped into its row's range; 34 is the arcade flag, above 34 gives 0. */
    int getValue (int index) const;
    /** Stores value i as given (0..34), without clamping. */
    void setValue (int index, int value);

    juce::String getCabinetName() const { return cabinetName; }
    void setCabinetName (const juce::String& name) { cabinetName = name; }

    uint8_t getArcadeFlag() const { return header.arcade; }
    void setArcadeFlag (uint8_t flag) { header.arcade = flag; }
    int* getValues() { return values.data(); }

    /** The document the writer stores, as text. */
    juce::String toXmlText() const;

    /** Writes the file through a temporary file; false when it could not be written. */
    bool writeXml (const juce::File& file) const;

    /** Reads an already parsed document element. */
    void readXml (const juce::XmlElement& root);

    /** 0 read; 1 the extension is not exactly ".cvn"; 2 not XML (the record is then untouched). */
    int readFile (const juce::File& file);

    /** 0 read; non-zero when the text is not XML (the record is then untouched). */
    int readXmlText (const juce::String& text);

    struct Header
    {
        uint8_t product = 255, version = 255, routing = 255, globalLevelIn = 255, globalLevelOut = 255;
        uint8_t instanceCount = 255, linkPowerAmp = 255;
        uint8_t softMajor = 255, softIntermediate = 255, softMinor = 255;
        uint8_t hardMajor = 255, hardMinor = 255;
        uint8_t arcade = 0;
    };

    const Header& getHeader() const { return header; }

private:
    Header header;
    std::array<int, presetValueCount> values {};
    juce::String cabinetName;
};

/** The product code a preset file carries for a model code; 255 for a model it has none for. */
int presetProductCode (int productType);
