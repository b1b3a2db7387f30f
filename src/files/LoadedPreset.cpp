/*
 * Keeps one preset for the whole process, fills it from files or factory text, and sends it to a
 * slot of the unit. The loaders build a preset of their own and hand it to store() only when
 * reading succeeded; getLoadedPreset() gives out copies under the same lock. Sending works on such
 * a copy and goes step by step through the USB writer. Saving does not touch the loaded preset:
 * currentPresetData() gathers its values from the block received by the USB reader or from the
 * current parameters.
 */
#include "files/LoadedPreset.h"

#include "device/Log.h"
#include "device/MainTraitement.h"
#include "device/ParameterMirror.h"
#include "files/LegacyPresetBank.h"
#include "files/NameRules.h"
#include "files/PresetSendSteps.h"
#include "usb/ReportCodec.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

namespace
{
    constexpr int presetNameChars = 32;
    constexpr int pauseBetweenStepsMs = 10;
    constexpr int savedValueCount = 34; // value 34, the arcade flag, travels in the header

    juce::CriticalSection loadedPresetLock;
    LoadedPreset loadedPreset;

    void store (const LoadedPreset& preset)
    {
        // Replaces the preset as a whole, so a reader never gets parts of two.
        const juce::ScopedLock sl (loadedPresetLock);
        loadedPreset = preset;
    }

    // The name goes to the unit, which shows only what a typed name may hold.
    juce::String unitNameOf (const juce::File& file)
    {
        return NameRules::filterName (file.getFileNameWithoutExtension());
    }

    LoadedPreset fromPresetData (const juce::String& name, const PresetData& data)
    {
        LoadedPreset preset;
        preset.presetName = name;
        preset.arcade = data.getArcadeFlag() != 0;
        preset.cabinetName = data.getCabinetName();

        for (int i = 0; i < presetValueCount; ++i)
            preset.values[(size_t) i] = data.getValue (i);

        return preset;
    }
}

LoadedPreset getLoadedPreset()
{
    const juce::ScopedLock sl (loadedPresetLock);
    return loadedPreset;
}

bool parseFactoryPreset (const juce::String& name, const juce::String& xmlText)
{
    PresetData data;

    if (data.readXmlText (xmlText) != 0)
        return false;

    store (fromPresetData (name, data));
    return true;
}

bool loadPresetFile (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (! file.existsAsFile())
    {
        debugLog ("preset file %s does not exist", path.toRawUTF8());
        return false;
    }

    PresetData data;

    if (data.readFile (file) == 0)
    {
        store (fromPresetData (unitNameOf (file), data));
        return true;
    }

    LegacyPresetBank bank;

    if (! readLegacyPresetFile (bank, file))
    {
        debugLog ("Error reading preset file %s", path.toRawUTF8());
        return false;
    }

    LoadedPreset preset;
    preset.presetName = unitNameOf (file);
    // The name held inside an older file becomes the cabinet name; the preset itself is named
    // after the file.
    preset.cabinetName = bank.getName();
    preset.arcade = false;

    for (int i = 0; i < presetValueCount; ++i)
        preset.values[(size_t) i] = bank.getValue (i);

    store (preset);
    return true;
}

bool sendLoadedPresetToSlot (int slot)
{
    constexpr const char* sender = "Preset send";
    auto* writer = PresetSendSteps::connectedWriter (sender);

    if (writer == nullptr)
        return false;

    // One copy serves all three steps, so loading another preset during the waits cannot mix the
    // two.
    const auto preset = getLoadedPreset();
    uint8_t message[1 + LoadedPreset::cabinetNameBytes] {};
    message[0] = ReportCodec::Command::presetCabinetName;
    PresetSendSteps::copyCabinetName (preset.cabinetName.substring (0, preset.cabinetNameLength), message + 1);

    writer->queuePresetName (slot, preset.presetName, presetNameChars);

    // Each step must be taken before the next is queued. A failure here or later does not undo the
    // steps already handed to the writer.
    if (! PresetSendSteps::waitTaken (*writer, -1, pauseBetweenStepsMs, sender))
        return false;

    writer->sendMessage ((int) sizeof (message), message);

    if (! PresetSendSteps::waitTaken (*writer, message[0], pauseBetweenStepsMs, sender))
        return false;

    writer->queuePresetBlock (slot, preset.values.data());
    return PresetSendSteps::waitTaken (*writer, -1, 0, sender);
}

PresetData currentPresetData (bool fromReceivedBlock)
{
    PresetData data;

    if (fromReceivedBlock)
    {
        if (auto* reader = findUsbReadThread())
        {
            data.initHeader (reader->block[PresetData::arcadeFlagIndex].load() != 0);

            for (int i = 0; i < savedValueCount; ++i)
                data.setValue (i, reader->block[(size_t) i].load());

            data.setCabinetName (reader->getCabinetName());
        }
        else
        {
            data.initHeader (false);
        }
    }
    else
    {
        // A parameter sets the arcade flag only when above 0, whereas in a received block any
        // nonzero value does.
        data.initHeader (getParameter (PresetData::arcadeFlagIndex, 0).value > 0);

        for (int i = 0; i < savedValueCount; ++i)
            data.setValue (i, getParameter (i, 0).value);

        // Without a controller the cabinet name stays as PresetData starts it.
        if (auto* controller = MainTraitement::getInstance())
            data.setCabinetName (controller->mCabinetInfos[0].name);
    }

    return data;
}

bool saveCurrentPresetToFile (const juce::File& file, bool fromReceivedBlock)
{
    // Checked first because currentPresetData() returns a preset with only its header set when
    // there is no reader, and that would be written out like a real one.
    if (fromReceivedBlock && findUsbReadThread() == nullptr)
    {
        debugLog ("Cannot save preset file %s: no preset received", file.getFullPathName().toRawUTF8());
        return false;
    }

    return currentPresetData (fromReceivedBlock).writeXml (file);
}
