#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A picture from embedded PNG bytes, through the image cache so that each
    picture is decoded once; a null image for no data. */
juce::Image loadEmbeddedImage (const char* data, int size);
