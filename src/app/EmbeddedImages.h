#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A picture from embedded PNG bytes, through the image cache so that each
    picture is decoded once; a null image for no data. */
juce::Image loadEmbeddedImage (const char* data, int size);

/** The embedded picture of that resource name ("trash_png"); null when missing. */
juce::Image loadEmbeddedImage (const char* resourceName);

/** A new typeface from the embedded serialised typeface of that name; null when
    missing or unreadable. */
juce::Typeface::Ptr loadEmbeddedTypeface (const char* resourceName);

/** A font of the embedded typeface at that height; the default font when missing. */
juce::Font makeEmbeddedFont (const juce::Typeface::Ptr& typeface, float height);
