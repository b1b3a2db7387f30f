#pragma once

#include "screens/vanta/CabinetBrowserLists.h"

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

    /** What the editors do with a preset file chosen in their preset selector. */
    struct Chosen
    {
        std::optional<EditorPreset> preset;    // nothing when the file could not be read
        std::optional<CabinetInfo> cabinet;    // the preset's cabinet, found in the browser
        int listIndex = -1;                    // its position in the displayed list, or -1
    };

    /** Reads the file, makes it the current preset file and sends it to the unit's working
        preset; for a preset playing a cabinet slot, finds that cabinet in the lists. Says what
        went wrong or what the user must know through showMessage (name, title, text); the
        text of the computer-cabinet warning names where the transfer button lies. */
    Chosen takePresetFile (const juce::File& file, const CabinetBrowserLists& lists,
                           const std::function<void (const juce::String&, const juce::String&, const juce::String&)>& showMessage,
                           const juce::String& transferButtonPlace);
}
