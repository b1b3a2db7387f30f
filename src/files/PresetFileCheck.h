#pragma once

#include <juce_core/juce_core.h>

/** Whether a preset file can go into a unit's preset slot, told before anything is asked
    or sent: the preset managers refuse a drop once, with the reason, instead of asking about
    it and failing half way. Nothing here shows a window. */
namespace PresetFileCheck
{
    /** Every form of preset file the program reads is a few kilobytes. */
    inline constexpr juce::int64 maxFileSize = 1024 * 1024;

    /** A preset file for the KR-404 family: the two-instance ".cvn" form. */
    juce::Result forTwoInstanceSlot (const juce::File& file);

    /** A preset file for the Vanta family: a ".cvn" of any form, a ".preset" or a ".pzr". */
    juce::Result forSingleInstanceSlot (const juce::File& file);

    using Check = juce::Result (*) (const juce::File&);

    /** Checks each file; the one message that refuses the files that cannot be sent, each
        named with its reason, or an empty text when every file can go. */
    juce::String refusal (const juce::Array<juce::File>& files, Check check);
}
