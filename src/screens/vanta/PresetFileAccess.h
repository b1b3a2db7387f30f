#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <optional>

/** A preset as the editors take it from a preset file: its mode, names and the values
    of parameters 0..34 (value 7 is the simulation mode). */
struct EditorPreset
{
    static constexpr int numValues = 35;
    static constexpr int workingSlot = 128;

    bool arcade = false;
    juce::String name, cabinetName;
    std::array<int, numValues> values {};
};

/** How the editors read a preset file and hand it to the unit's working preset: through
    the loaded preset of the preset files, or through a reader a test installs. */
namespace PresetFileAccess
{
    /** The preset of the file, or nothing when it cannot be read. */
    std::optional<EditorPreset> read (const juce::File& file);

    /** Sends the preset's name and values into the unit's working preset. */
    void sendToWorkingSlot (const EditorPreset& preset);

    /** Replaces the reader (null restores the default). */
    void setReader (std::function<std::optional<EditorPreset> (const juce::File&)> reader);
}
