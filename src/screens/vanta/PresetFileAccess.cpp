#include "screens/vanta/PresetFileAccess.h"

#include "device/Log.h"
#include "files/LoadedPreset.h"
#include "usb/USBThread.h"

namespace
{
    constexpr int vantaNameLength = 32;

    std::function<std::optional<EditorPreset> (const juce::File&)>& currentReader()
    {
        static std::function<std::optional<EditorPreset> (const juce::File&)> reader;
        return reader;
    }
}

std::optional<EditorPreset> PresetFileAccess::read (const juce::File& file)
{
    if (auto& reader = currentReader())
        return reader (file);

    if (! loadPresetFile (file))
        return std::nullopt;

    const auto loaded = getLoadedPreset();
    EditorPreset preset;
    preset.arcade = loaded.arcade;
    preset.name = loaded.presetName;
    preset.cabinetName = loaded.cabinetName;

    for (int k = 0; k < EditorPreset::numValues && k < (int) loaded.values.size(); ++k)
        preset.values[(size_t) k] = loaded.values[(size_t) k];

    return preset;
}

void PresetFileAccess::sendToWorkingSlot (const EditorPreset& preset)
{
    // The file read by the default reader is the loaded preset: it goes with its cabinet name.
    if (! currentReader())
    {
        sendLoadedPresetToSlot (EditorPreset::workingSlot);
        return;
    }

    if (auto* writer = findUsbWriteThread())
    {
        writer->queuePresetName (EditorPreset::workingSlot, preset.name, vantaNameLength);
        writer->queuePresetBlock (EditorPreset::workingSlot, preset.values.data());
    }
}

void PresetFileAccess::setReader (std::function<std::optional<EditorPreset> (const juce::File&)> reader)
{
    currentReader() = std::move (reader);
}
