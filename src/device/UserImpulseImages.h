#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** What every form of user impulse image shares: the file rules, the name field, the
    24-bit samples and the hand-over to the USB writer. */
namespace UserImpulseImages
{
    /** The destination B that plays an impulse at once instead of storing it. */
    inline constexpr int directDestination = 106;

    juce::Result refuse (const juce::File& file, const juce::String& reason);

    bool isRecordingExtension (const juce::String& extension);
    bool isImpulseExtension (const juce::String& extension);

    /** A ".kur" file's kind byte: 0 or 1 readable, 2 accepted with no samples; the reason
        for a missing, empty or unknown kind. */
    juce::Result readKurKind (const juce::File& file, int& kind);

    /** The name field: the first 58 characters, cut to whole UTF-8 characters within 57 bytes. */
    void writeName (const juce::String& name, uint8_t* field);

    /** The image's first bytes: its mark, its header length and the name. */
    void writeHeader (const juce::String& name, uint8_t* image);

    void write24 (int value, uint8_t* destination) noexcept;

    /** Samples scaled so that the loudest stands at scale (rounded down); silence stays zero.
        False when every sample is zero. */
    bool writeScaledSamples (const float* samples, int count, double scale, uint8_t* destination) noexcept;

    /** Hands the image to the writer as a transfer of that kind, to destination A and B (or
        the direct destination), as a block or through the in-place request; the writer copies
        it. The reason, logged, when it cannot. */
    juce::Result send (const juce::MemoryBlock& image, const juce::File& file, int kind, int destinationA,
                       int destinationB, const juce::String& name, bool direct, bool inPlace = false);
}
