/*
 * Reads a preset file, sends it to the unit's working slot and looks for the cabinet it names. A
 * reader given to setReader replaces the default loading, and the same choice selects the way of
 * sending, so read and sendToWorkingSlot must run under the same reader. takePresetFile runs the
 * whole sequence, and what is filled in its result shows how far it came: nothing, the preset
 * alone, or the preset with its cabinet.
 */
#include "screens/vanta/PresetFileAccess.h"

#include "device/Log.h"
#include "device/MainTraitement.h"
#include "files/LoadedPreset.h"
#include "usb/USBThread.h"

namespace
{
    constexpr int vantaNameLength = 32;

    // An empty function means the default loading; being a local static, it exists from its first
    // use.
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

    // Loading fills the shared loaded preset, which is copied below and which sendToWorkingSlot
    // later sends without looking at its argument.
    if (! loadPresetFile (file))
        return std::nullopt;

    const auto loaded = getLoadedPreset();
    EditorPreset preset;
    preset.arcade = loaded.arcade;
    preset.name = loaded.presetName;
    preset.cabinetName = loaded.cabinetName;

    // Stops at the shorter of the two, so a preset with fewer values leaves the rest as
    // EditorPreset initialises them.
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

    // Without a write thread nothing is queued.
    if (auto* writer = findUsbWriteThread())
    {
        writer->queuePresetName (EditorPreset::workingSlot, preset.name, vantaNameLength);
        writer->queuePresetBlock (EditorPreset::workingSlot, preset.values.data());
    }
}

void PresetFileAccess::setReader (std::function<std::optional<EditorPreset> (const juce::File&)> reader)
{
    // Passing an empty function brings the default loading back.
    currentReader() = std::move (reader);
}

PresetFileAccess::Chosen PresetFileAccess::takePresetFile (
    const juce::File& file, const CabinetBrowserLists& lists,
    const std::function<void (const juce::String&, const juce::String&, const juce::String&)>& showMessage,
    const juce::String& transferButtonPlace)
{
    Chosen chosen;
    auto* controller = MainTraitement::getInstance();

    // Returns an empty result without any message.
    if (controller == nullptr || ! file.existsAsFile())
        return chosen;

    chosen.preset = read (file);

    if (! chosen.preset.has_value())
    {
        debugLog ("VantaComponent::comboBoxChanged() Error reading preset");
        // Named, since the selector goes back to the preset loaded before.
        showMessage ("Error", "Error", "This preset is invalid and cannot be loaded.\n\"" + file.getFileName() + "\"");
        return chosen;
    }

    // Set only after a successful read, so an unreadable file leaves the controller's current file
    // and folder as they were.
    controller->mPresetFromUnit = 0;
    controller->mCurrentPresetFile = file;
    controller->mCurrentPresetFolder = file.getParentDirectory();
    sendToWorkingSlot (*chosen.preset);

    constexpr int simulationModeValue = 7;

    // A value other than 0 here ends the work with no cabinet looked up; the preset has already
    // been sent.
    if (chosen.preset->values[simulationModeValue] != 0)
        return chosen;

    const auto& cabinetName = chosen.preset->cabinetName;
    const auto model = controller->getDeviceModelName();

    // The first entry with flag 1 and exactly this name wins, so list order decides between
    // duplicates.
    for (const auto& entry : lists.merged)
    {
        if (entry.flag == 1 && entry.name == cabinetName)
        {
            chosen.cabinet = entry;
            break;
        }
    }

    if (! chosen.cabinet.has_value())
    {
        showMessage ("Warning", "Warning",
                     "This preset contains the " + cabinetName + " cabinet, which is available neither on "
                     "your Corvane " + model + " nor online. A default Veldmark cabinet has been loaded instead.");
        return chosen;
    }

    // Done before the search below, so the controller gets the cabinet even when the displayed
    // list does not contain it.
    controller->mCabinetInfos[0] = *chosen.cabinet;

    // The index refers to the displayed list, not the merged one, and is matched by name alone;
    // without a match listIndex keeps its initial value.
    for (int i = 0; i < lists.displayed.size(); ++i)
    {
        if (lists.displayed.getReference (i).name == cabinetName)
        {
            chosen.listIndex = i;
            break;
        }
    }

    // Only a cabinet found on the computer brings this message; one from another source is
    // returned without a word.
    if (chosen.cabinet->source == CabinetInfo::sourceComputer)
        showMessage ("Warning", "Warning",
                     "This preset contains the " + cabinetName + " cabinet, which is currently not loaded in "
                     "your Corvane " + model + ". This cabinet has been loaded in Preview mode. Click the "
                     "transfer icon at the " + transferButtonPlace + " to transfer it into your Corvane device.");

    return chosen;
}
