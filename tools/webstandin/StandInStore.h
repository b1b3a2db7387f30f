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

    /** The name of generated cabinet i ("Gen Cab 001" ...). */
    juce::String generatedCabinetName (int i);

    /** A large store: the store list ("lic") offers count cabinets at 9.99 (every tenth
        bought), one category "Generated" holds them all ("glct"), each cabinet's information
        file is served with its list picture and thumbnail (real PNGs), and cabinetFolder
        receives what the program keeps of each once it has unpacked that file (its package
        and the two pictures beside it). Both api replies are written under root, replacing
        the fixtures'. */
    bool writeGeneratedCatalogue (const juce::File& root, const juce::File& cabinetFolder, int count);

    /** The same with one category of the given name holding the named cabinets. */
    bool writeCatalogue (const juce::File& root, const juce::File& cabinetFolder, const juce::String& categoryName,
                         const juce::StringArray& names);

    /** A solid-colour RGB PNG. */
    juce::MemoryBlock makePng (int width, int height, juce::uint32 rgb);
}
