#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Pictures and typefaces of the embedded resources, with a drawn stand-in
    where a picture is missing, so that a window always shows its layout. */
namespace EmbeddedArt
{
    /** The embedded PNG of that name, decoded through the image cache; null when missing. */
    juce::Image findImage (const char* name);

    /** The embedded picture, or a plain stand-in of that size with the caption on it. */
    juce::Image getImageOr (const char* name, int width, int height, juce::Colour fill,
                            const juce::String& caption = {});

    /** A font of the embedded typeface of that name; the default typeface when it is missing. */
    juce::Font getFont (const char* name, float height);
}
