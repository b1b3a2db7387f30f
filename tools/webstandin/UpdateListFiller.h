#pragma once

#include <juce_core/juce_core.h>

/** The stand-in's update list: "update.xml" with every size and checksum element whose
    text is "auto" filled from the file its sibling address element names. */
namespace UpdateListFiller
{
    /** The filled document as text; empty when the list does not exist or does not parse. */
    juce::String fill (const juce::File& updateXml, const juce::File& dataFolder);

    /** "s1;s2": the two running sums (mod 256) of the file's bytes. */
    juce::String fileSums (const juce::File& file);
}
