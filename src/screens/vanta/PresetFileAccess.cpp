#include "screens/vanta/PresetFileAccess.h"

#include "device/Log.h"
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

    debugLog ("Preset file reading not available: %s", file.getFullPathName().toRawUTF8());
    return std::nullopt;
}

void PresetFileAccess::sendToWorkingSlot (const EditorPreset& preset)
{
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
