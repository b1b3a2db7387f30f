#pragma once

#include <juce_core/juce_core.h>

/** Store content the stand-in serves beyond its fixtures: preview packages made on demand. */
namespace StandInStore
{
    /** The folder below the root that previews are fetched from. */
    inline constexpr const char* previewFolder = "veldmark_data/rmp/rmp_preview_cabinets";

    /** A preview package as the store serves it: a zlib-compressed document holding a full
        96000 Hz cabinet image named name, with eight named microphones, and its pictures. */
    juce::MemoryBlock makePreviewPackage (const juce::String& name, int seed = 1);

    /** Writes the preview of name under root, where the preview address finds it. */
    bool addPreviewCabinet (const juce::File& root, const juce::String& name, int seed = 1);

    /** The microphone name i of a generated preview ("Mic 1" ...). */
    juce::String previewMicrophoneName (int i);
}
