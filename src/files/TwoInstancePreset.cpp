/*
 * Turns the two parameter rows of a unit into an XML preset file and back, and uploads a file it
 * has read into one of the unit's slots. Saving takes the rows from the block last received or
 * from the mirror, adds the cabinet names and hands the text to SafeFileWriter. Loading parses the
 * file into an Image, undoes the numbering the file uses for some parameters, then sends the
 * preset name, both cabinet names and the parameter blocks, in that order. The conversions depend
 * on the connected model and on a per-thread header that read() must set first.
 */
#include "files/TwoInstancePreset.h"

#include "device/Log.h"
#include "device/MainTraitement.h"
#include "device/Notifier.h"
#include "device/ParameterMirror.h"
#include "device/ParameterTables.h"
#include "device/ProgramVersion.h"
#include "device/SafeFileWriter.h"
#include "files/NameRules.h"
#include "files/PresetData.h"
#include "files/PresetSendSteps.h"
#include "files/XmlInput.h"
#include "files/XmlOutput.h"
#include "usb/ReportCodec.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

namespace
{
    using namespace TwoInstanceForm;

    using PresetXml::valueAttribute;
    using PresetXml::cabinetNameTag;
    constexpr const char* boostTag = "CVN_BOOST_IN";
    constexpr const char* eqModeTag = "CVN_EQ_MODE";
    constexpr int orrelModel = 6;
    constexpr int kr404Model = 1;
    constexpr int orrelProductCode = 7;
    constexpr int boostOffset = OlderPresetFiles::zeroDbLevel;
    constexpr int maxGainVolume = 107;
    constexpr int maxBoost = 20;
    using PresetXml::maxStoredLevel;
    constexpr int userImpulseMode = 2;
    constexpr int presetNameChars = 13;
    constexpr int pauseBetweenInstancesMs = 10;
    constexpr int pauseBeforeBlocksMs = 5;

    // The number stored for each microphone index: 0 is stored as 1, 2 as 4 and 7 as 0. Each
    // number from 0 to 7 occurs once, so no two microphones share one in the file.
    constexpr int writerMicrophones[] = { 1, 7, 4, 2, 3, 6, 5, 0 };

    // The file of the conversions in progress: one read at a time, on the message thread.
    thread_local Header readingHeader;

    // Without a controller this is 0, which equals neither model constant, so callers then treat
    // the unit as one that is not model 6.
    int connectedModel()
    {
        auto* controller = MainTraitement::getInstance();
        return controller != nullptr ? controller->mProductType.load() : 0;
    }

    // The bound is the length of writerMicrophones and has to change with it, as the result guards
    // an index into that array.
    bool inList (int index) { return index >= 0 && index < 8; }

    void addValue (juce::XmlElement& parent, const char* tag, int value)
    {
        parent.createNewChildElement (tag)->setAttribute (valueAttribute, value);
    }

    // The inverse of case 7 in readPresetParameter: 0 is stored as 6 and read back as 0, 2 is
    // stored as 1 and read back as 2. An unknown mode is stored as 0, which reads back as 1.
    int writtenSimulationMode (int p7)
    {
        switch (p7)
        {
            case 0: return 6;
            case 1: return 0;
            case 2: return 1;
            case 3: return 5;
            default: return 0;
        }
    }

    // Reads p up to index 38. p[8] and p[9], the cabinet and user slots, are not stored: they
    // number places on the unit, and the file carries the cabinet's name instead.
    void writeInstance (juce::XmlElement& instances, int id, const int* p, const juce::String& cabinetName, int model)
    {
        auto* e = instances.createNewChildElement ("INSTANCE");
        e->setAttribute ("ID", id);

        addValue (*e, "CVN_AMP_BYPASS", p[1]);
        addValue (*e, "CVN_AMP_MODEL", p[2]);
        addValue (*e, "CVN_AMP_GAIN", p[3]);
        addValue (*e, "CVN_AMP_PRESENCE", p[4]);
        addValue (*e, "CVN_AMP_DEPTH", p[5]);
        addValue (*e, "CVN_AMP_CHARACTER", p[6]);
        e->createNewChildElement (cabinetNameTag)->setAttribute (valueAttribute, cabinetName);
        addValue (*e, "CVN_MODESIMU", writtenSimulationMode (p[7]));

        // A microphone the list has no entry for is left out, so it reads back as the default.
        if (inList (p[10]))
            addValue (*e, "CVN_MIC", writerMicrophones[p[10]]);

        addValue (*e, "CVN_DISTANCE", p[11]);
        addValue (*e, "CVN_CENTER", p[12]);
        // Stored inverted: 0 becomes 1 and any other value becomes 0. The reader inverts it again
        // unless the header says the file stored it as is.
        addValue (*e, "CVN_FRONTBACK", p[13] == 0 ? 1 : 0);
        addValue (*e, "CVN_TILMIX", p[14]);
        addValue (*e, "CVN_OVERLOAD", p[15]);
        addValue (*e, "CVN_DRYWET", p[16]);
        addValue (*e, "CVN_LOWCUT_BYPASS", p[18]);
        addValue (*e, "CVN_LOWCUT_FREQ", p[19]);

        // One parameter becomes two elements. A value of 3 is stored as 1 with mode 2, and the
        // reader adds the one back; a value outside 1 to 3 is stored as 0 with mode 0 and reads
        // back as 0.
        const bool eqKnown = p[20] >= 1 && p[20] <= 3;
        addValue (*e, "CVN_EQ_BYPASS", eqKnown ? 1 : 0);
        addValue (*e, eqModeTag, eqKnown ? p[20] - 1 : 0);

        addValue (*e, "CVN_EQ_F0", p[21]);
        addValue (*e, "CVN_EQ_F1", p[22]);
        addValue (*e, "CVN_EQ_F2", p[23]);
        addValue (*e, "CVN_EQ_F3", p[24]);
        addValue (*e, "CVN_EQ_F4", p[25]);
        addValue (*e, "CVN_EXCITER_BYPASS", p[26]);
        addValue (*e, "CVN_EXCITER_GAIN", p[27]);
        addValue (*e, "CVN_EXCITER_FREQ", p[28]);
        addValue (*e, "CVN_COMP_BYPASS", p[29]);
        addValue (*e, "CVN_COMP_THRESHOLD", p[30]);
        addValue (*e, "CVN_COMP_RATIO", p[31]);
        addValue (*e, "CVN_COMP_ATTACK", p[32]);
        addValue (*e, "CVN_COMP_RELEASE", p[33]);
        addValue (*e, "CVN_COMP_MAKEUP", p[34]);

        // Model 6 keeps its boost in p[35], so the file gets both the boost itself and the
        // equivalent gain volume. CVN_GAIN_VOL is needed even here: the reader looks for it first
        // and, if it is absent, takes the default without looking at the boost.
        if (model == orrelModel)
        {
            addValue (*e, boostTag, p[35]);
            addValue (*e, "CVN_GAIN_VOL", juce::jmin (p[35] + boostOffset, maxGainVolume));
        }
        else
        {
            addValue (*e, "CVN_GAIN_VOL", p[35]);
        }

        addValue (*e, "CVN_LEVEL_OUT_L", p[36]);
        addValue (*e, "CVN_LEVEL_OUT_R_BAL", p[37]);
        addValue (*e, "CVN_SIMU_BYPASS", p[0]);
        addValue (*e, "CVN_FX_BYPASS", p[17]);
        addValue (*e, "CVN_MUTE_CHANNEL", p[38]);
        // From here on the values are fixed, whatever the row holds, and read() does not look at
        // these elements.
        e->createNewChildElement ("CVN_IMPULSE_PATH")->setAttribute (valueAttribute, juce::String());
        addValue (*e, "CVN_SOLO", 0);
        addValue (*e, "CVN_LINK", 0);
        addValue (*e, "CVN_ON", 1);
        addValue (*e, "CVN_SPATIAL_BYPASS", 0);
    }

    /** The parameters in the order the reader takes them (the cabinet name after p 6). */
    struct ParameterElement { int p; const char* tag; };

    constexpr ParameterElement readOrderBeforeName[] = {
        { 0, "CVN_SIMU_BYPASS" }, { 1, "CVN_AMP_BYPASS" }, { 2, "CVN_AMP_MODEL" }, { 3, "CVN_AMP_GAIN" },
        { 4, "CVN_AMP_PRESENCE" }, { 5, "CVN_AMP_DEPTH" }, { 6, "CVN_AMP_CHARACTER" },
    };

    // Parameters 8 and 9 are in neither table, so they stay 0 in a row that was read. Elements are
    // found by tag, so their order in the file does not matter.
    constexpr ParameterElement readOrderAfterName[] = {
        { 7, "CVN_MODESIMU" }, { 10, "CVN_MIC" }, { 11, "CVN_DISTANCE" }, { 12, "CVN_CENTER" },
        { 13, "CVN_FRONTBACK" }, { 14, "CVN_TILMIX" }, { 15, "CVN_OVERLOAD" }, { 16, "CVN_DRYWET" },
        { 18, "CVN_LOWCUT_BYPASS" }, { 19, "CVN_LOWCUT_FREQ" }, { 20, "CVN_EQ_BYPASS" },
        { 21, "CVN_EQ_F0" }, { 22, "CVN_EQ_F1" }, { 23, "CVN_EQ_F2" }, { 24, "CVN_EQ_F3" }, { 25, "CVN_EQ_F4" },
        { 26, "CVN_EXCITER_BYPASS" }, { 27, "CVN_EXCITER_GAIN" }, { 28, "CVN_EXCITER_FREQ" },
        { 29, "CVN_COMP_BYPASS" }, { 30, "CVN_COMP_THRESHOLD" }, { 31, "CVN_COMP_RATIO" },
        { 32, "CVN_COMP_ATTACK" }, { 33, "CVN_COMP_RELEASE" }, { 34, "CVN_COMP_MAKEUP" },
        { 35, "CVN_GAIN_VOL" }, { 36, "CVN_LEVEL_OUT_L" }, { 37, "CVN_LEVEL_OUT_R_BAL" },
        { 17, "CVN_FX_BYPASS" }, { 38, "CVN_MUTE_CHANNEL" },
    };
}

namespace TwoInstanceForm
{
    // Only the slot the mode selects is checked against its range; the other may hold anything.
    // The name is also empty when there is no controller.
    juce::String unitCabinetName (int simulationMode, int cabinetSlot, int userSlot)
    {
        auto* controller = MainTraitement::getInstance();

        if (controller == nullptr)
            return {};

        if (simulationMode == userImpulseMode)
        {
            if (userSlot < 0 || userSlot >= MainTraitement::numUserSlotsPerBank)
                return {};

            return controller->getUserImpulseSlot (0, userSlot).getName();
        }

        if (cabinetSlot < 0 || cabinetSlot >= MainTraitement::numKRCabinetSlots)
            return {};

        return controller->getKRCabinetSlot (cabinetSlot).getName();
    }

    juce::String toXmlText (const int* rowA, const int* rowB, const juce::String& cabinetA, const juce::String& cabinetB)
    {
        const int model = connectedModel();
        juce::XmlElement root ("CVN");

        // For any other model the element is left out, which reads back as product 0.
        if (model == kr404Model || model == orrelModel)
            addValue (root, "CVN_PRODUCT", model == orrelModel ? orrelProductCode : 1);

        addValue (root, "CVN_VERSION", fileVersion);
        addValue (root, "CVN_NB_INST", 2);
        addValue (root, "CVN_VER_SOFT_MAJ", gProgramVersion[0]);
        addValue (root, "CVN_VER_SOFT_INT", gProgramVersion[1]);
        addValue (root, "CVN_VER_SOFT_MIN", gProgramVersion[2]);

        auto* controller = MainTraitement::getInstance();
        addValue (root, "CVN_VER_HARD_MAJ", controller != nullptr ? controller->mFirmwareVersion[2].load() : 0);
        addValue (root, "CVN_VER_HARD_MIN", controller != nullptr ? controller->mFirmwareVersion[3].load() : 0);

        auto* instances = root.createNewChildElement ("INSTANCES");
        writeInstance (*instances, 0, rowA, cabinetA, model);
        writeInstance (*instances, 1, rowB, cabinetB, model);

        juce::XmlElement::TextFormat format;
        format.customEncoding = "UTF-8";
        format.lineWrapLength = 60;
        return XmlOutput::toText (root, format);
    }

    // The header is filled even when the result is false. Values are converted as they are read,
    // so the rows hold the program's numbering and not the file's.
    bool read (const juce::XmlElement& root, Image& image)
    {
        auto& h = image.header;
        h.product = getChildIntValue (root, "CVN_PRODUCT");
        h.version = getChildIntValue (root, "CVN_VERSION");
        h.routing = getChildIntValue (root, "CVN_ROUTING");
        h.instanceCount = getChildIntValue (root, "CVN_NB_INST");
        h.softMajor = getChildIntValue (root, "CVN_VER_SOFT_MAJ");
        h.softIntermediate = getChildIntValue (root, "CVN_VER_SOFT_INT");
        h.softMinor = getChildIntValue (root, "CVN_VER_SOFT_MIN");
        h.hardMajor = getChildIntValue (root, "CVN_VER_HARD_MAJ");
        h.hardMinor = getChildIntValue (root, "CVN_VER_HARD_MIN");
        // Has to come before the first readPresetParameter call, which picks its conversions by
        // the version and product kept here.
        readingHeader = h;

        // Clears what an earlier use of the image left. If the file lacks an instance, its row
        // stays all 0 rather than taking the parameter defaults, unless the count below is 1.
        for (auto& row : image.rows)
            row.fill (0);

        image.cabinetNames = {};
        auto* instances = root.getChildByName ("INSTANCES");

        if (instances == nullptr)
            return false;

        // An instance without an ID counts as 0, and one with an ID other than 0 or 1 is skipped.
        // When an ID occurs twice, the later instance is read over the earlier one.
        for (auto* instance : instances->getChildIterator())
        {
            const int id = instance->getIntAttribute ("ID", 0);

            if (id != 0 && id != 1)
                continue;

            auto* row = image.rows[(size_t) id].data();

            for (const auto& e : readOrderBeforeName)
                readPresetParameter (*instance, row, e.p, e.tag);

            // Cut to the length of the name field in the upload message. Without the element the
            // name stays as it was, empty after the reset above.
            if (auto* name = instance->getChildByName (cabinetNameTag))
                image.cabinetNames[(size_t) id] = name->getStringAttribute (valueAttribute)
                                                      .substring (0, ReportCodec::cabinetNameLength);

            for (const auto& e : readOrderAfterName)
                readPresetParameter (*instance, row, e.p, e.tag);
        }

        // A file that declares one instance plays it on both: row and name 0 replace whatever was
        // read for instance 1.
        if (h.instanceCount == 1)
        {
            image.rows[1] = image.rows[0];
            image.cabinetNames[1] = image.cabinetNames[0];
        }

        return true;
    }
}

int getChildIntValue (const juce::XmlElement& element, const juce::String& name)
{
    auto* child = element.getChildByName (name);
    return child != nullptr ? child->getIntAttribute (valueAttribute, 0) : 0;
}

int getParameterDefault (int p)
{
    // Tested before the table because this default depends on the connected model. An id the table
    // does not have ends as 0.
    if (p == 35)
        return connectedModel() == orrelModel ? 0 : 95;

    // Looked up by id: the rows of the microphone and the wave are swapped.
    for (int row = 0; row < TwoInstanceForm::parameterCount; ++row)
        if (kr404ParameterTable[(size_t) row].id == p)
            return kr404ParameterTable[(size_t) row].deviceDefault;

    return 0;
}

// Uses the header of the last read() on this thread, so a call outside read() converts by that
// file's version, or by all zeros if there was none. row must reach index p.
int readPresetParameter (const juce::XmlElement& instance, int* row, int p, const juce::String& name)
{
    auto* element = instance.getChildByName (name);

    if (element == nullptr)
    {
        row[p] = getParameterDefault (p);
        return 1;
    }

    const int r = element->getIntAttribute (valueAttribute, 0);

    // Caught before the conversions, so that -1 counts as no value for every parameter and is
    // never mapped or inverted.
    if (r == -1)
    {
        row[p] = getParameterDefault (p);
        return 2;
    }

    const auto& h = readingHeader;

    switch (p)
    {
        // Several stored modes fold into one: 1 to 4 all become 2. A number outside 0 to 6 leaves
        // the entry as it stood.
        case 7:
            if (r == 0)                 row[p] = 1;
            else if (r >= 1 && r <= 4)  row[p] = 2;
            else if (r == 5)            row[p] = 3;
            else if (r == 6)            row[p] = 0;
            break;

        // Newer files hold the index itself; older ones are mapped through a list, and a number
        // without an entry there gives the default.
        case 10:
            if (h.version > OlderPresetFiles::lastMicrophoneListVersion)
                row[p] = r;
            else
                row[p] = OlderPresetFiles::microphone (r).value_or (getParameterDefault (p));
            break;

        case 13:
            row[p] = OlderPresetFiles::frontBackStoredAsIs (h.version, h.product, h.softMajor, h.softIntermediate, h.softMinor)
                         ? r : (r == 0 ? 1 : 0);
            break;

        // Joins the switch and the mode: 1 with mode 1 gives 2, and any mode other than 0 or 1
        // gives 3. A file that has the switch on but no mode element reads as 0.
        case 20:
            if (r == 0)
            {
                row[p] = 0;
            }
            else if (auto* mode = instance.getChildByName (eqModeTag))
            {
                const int m = mode->getIntAttribute (valueAttribute, 0);
                row[p] = m == 0 ? 1 : (m == 1 ? 2 : 3);
            }
            else
            {
                row[p] = 0;
            }
            break;

        // On model 6 the stored boost wins over the gain volume. Without it the boost is the
        // volume's excess over boostOffset, limited to 0 to 20: a volume 25 above the offset gives
        // 20, one below it gives 0.
        case 35:
            if (connectedModel() != orrelModel)
                row[p] = r;
            else if (auto* boost = instance.getChildByName (boostTag))
                row[p] = boost->getIntAttribute (valueAttribute, 0);
            else
                row[p] = juce::jlimit (0, maxBoost, r - boostOffset);
            break;

        // Up to that version the file holds the level itself, later ones an index into a table of
        // levels.
        case 36:
            if (h.version <= OlderPresetFiles::lastStoredLevelVersion)
                row[p] = r;
            else if (const auto level = OlderPresetFiles::levelFromIndex (r))
                row[p] = juce::jlimit (0, maxStoredLevel, *level);
            else
                row[p] = getParameterDefault (p); // no entry in the table: as absent
            break;

        default:
            row[p] = r;
            break;
    }

    return 0;
}

bool writePresetXml (const juce::File& file, const int* rowA, const int* rowB, bool namesFromBlock)
{
    juce::String names[2];

    // The names have to come from the same source as the rows. Without a read thread both stay
    // empty and the file is still written.
    if (namesFromBlock)
    {
        if (auto* reader = findUsbReadThread())
            for (int i = 0; i < 2; ++i)
                names[i] = reader->getCabinetName (i);
    }
    else
    {
        names[0] = TwoInstanceForm::unitCabinetName (rowA[7], rowA[8], rowA[9]);
        names[1] = TwoInstanceForm::unitCabinetName (rowB[7], rowB[8], rowB[9]);
    }

    return SafeFileWriter::write (file, TwoInstanceForm::toXmlText (rowA, rowB, names[0], names[1]));
}

bool savePresetToFile (const juce::File& file, bool fromReceivedBlock)
{
    // Zeroed and longer than needed: only the first 39 values of each row are filled.
    std::array<std::array<int, TwoInstanceForm::rowLength>, 2> rows {};

    if (fromReceivedBlock)
    {
        auto* reader = findUsbReadThread();

        if (reader == nullptr)
        {
            debugLog ("Cannot save preset file %s: no preset received", file.getFullPathName().toRawUTF8());
            return false;
        }

        for (int i = 0; i < 2; ++i)
            for (int p = 0; p < TwoInstanceForm::parameterCount; ++p)
                rows[(size_t) i][(size_t) p] = reader->twoPartBlock[(size_t) i][(size_t) p].load();
    }
    else
    {
        for (int i = 0; i < 2; ++i)
            for (int p = 0; p < TwoInstanceForm::parameterCount; ++p)
                rows[(size_t) i][(size_t) p] = getParameter (p, i).value;
    }

    return writePresetXml (file, rows[0].data(), rows[1].data(), fromReceivedBlock);
}

bool loadPresetFileToSlot (const juce::File& file, int slot)
{
    const auto path = file.getFullPathName();

    if (! file.existsAsFile())
    {
        debugLog ("preset file %s does not exist", path.toRawUTF8());
        return false;
    }

    TwoInstanceForm::Image image;
    auto root = XmlInput::parseFile (file, XmlInput::Kind::preset);

    // Only a file that could not be parsed brings up a message; a document without INSTANCES just
    // gets the log line.
    if (root == nullptr || ! TwoInstanceForm::read (*root, image))
    {
        // No older form maps onto two instances.
        if (root == nullptr)
            getNotifier().showMessage ("Preset", "Cannot read file: " + path);

        debugLog ("Error reading preset file %s", path.toRawUTF8());
        return false;
    }

    // Set once the file has been read and before the upload, so it remains the current preset even
    // if no unit is connected or the upload fails.
    if (auto* controller = MainTraitement::getInstance())
    {
        controller->mCurrentPresetFile = file;
        controller->mCurrentPresetFolder = file.getParentDirectory();
    }

    constexpr const char* sender = "Preset upload";
    auto* writer = PresetSendSteps::connectedWriter (sender);

    if (writer == nullptr)
        return false;

    // The unit shows only what a typed name may hold.
    writer->queuePresetName (slot, NameRules::filterName (file.getFileNameWithoutExtension()), presetNameChars);

    // The writer sends commands before names within a pass: the name goes out first.
    if (! PresetSendSteps::waitTaken (*writer, -1, 0, sender))
        return false;

    // Layout: command, slot, instance, then the cabinet name from byte 3. The buffer serves both
    // instances, so the instance byte and the name are rewritten on each pass.
    uint8_t message[3 + ReportCodec::cabinetNameLength] {};
    message[0] = ReportCodec::Command::presetCabinetName;
    message[1] = (uint8_t) slot;

    for (int instance = 0; instance < 2; ++instance)
    {
        message[2] = (uint8_t) instance;
        PresetSendSteps::copyCabinetName (image.cabinetNames[(size_t) instance], message + 3);
        writer->sendMessage ((int) sizeof (message), message);

        // Each name must be taken before the next message is queued. A failure ends the upload
        // here, without undoing what was already sent.
        if (! PresetSendSteps::waitTaken (*writer, message[0], instance == 0 ? pauseBetweenInstancesMs : pauseBeforeBlocksMs, sender))
            return false;
    }

    // Last, after the preset name and both cabinet names have been taken.
    writer->queuePresetBlocks (slot, image.rows[0].data(), image.rows[1].data());
    return PresetSendSteps::waitTaken (*writer, -1, 0, sender);
}
