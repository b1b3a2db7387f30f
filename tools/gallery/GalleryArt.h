#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Pictures for the gallery: the embedded resource when it exists, otherwise
    a stand-in drawn here so that every widget has something to show. */
class GalleryArt
{
public:
    /** The named resource, or the stand-in when it is missing. */
    static juce::Image resourceOr (const char* resourceName, const juce::Image& standIn);

    /** A plain face with a caption, lighter when lit, darker when pressed. */
    static juce::Image buttonFace (const juce::String& caption, juce::Colour colour, int width, int height,
                                   bool lit, bool pressed);

    /** A knob turning through its frames, one below the other. */
    static juce::Image knobFilmstrip (int frames, int size);

    /** A ring filling up through its frames, one below the other; with a track,
        the unfilled part is drawn dark. */
    static juce::Image ringFilmstrip (int frames, int size, juce::Colour colour, bool withTrack = true);

    /** A spinner stepping through its frames, one below the other. */
    static juce::Image spinnerFilmstrip (int frames, int size);

    /** A needle sweeping through its frames, one below the other. */
    static juce::Image needleFilmstrip (int frames, int width, int height);

    /** A progress bar filling through its frames, side by side. */
    static juce::Image progressFilmstrip (int frames, int width, int height);

    static juce::Image led (juce::Colour colour, int width, int height);
    static juce::Image plate (juce::Colour colour, int width, int height, const juce::String& caption);
};
