#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Pictures and typefaces of the embedded resources, looked up by name.
    A missing resource gives a null image, or the default typeface, so a
    widget always has something sensible to draw with. */
class UiResources
{
public:
    /** The decoded PNG of that name through the image cache; null when missing. */
    static juce::Image getImage (const char* resourceName);

    /** The picture shrunk, proportions kept, to fit inside width x height; the picture itself
        when it already fits or either size is not positive. Shrunk in halves first: drawn at a
        quarter of its size in one step, thin strokes (a caption) would fall between the pixels
        sampled and vanish. */
    static juce::Image getImageFittedTo (const char* resourceName, int width, int height);

    /** The typeface of that name, built once; null when missing or unreadable (any thread). */
    static juce::Typeface::Ptr getTypeface (const char* resourceName);

    /** The resource name of the program's own face of that style. */
    static const char* typefaceNameFor (bool bold, bool italic);

    /** A font of that typeface at the given height; the default sans-serif
        typeface (bold for a bold resource) when the resource is missing. */
    static juce::Font getFont (const char* resourceName, float height);

    /** Decodes the picture now and keeps it for the program's run: a window that shows it
        later finds it decoded. */
    static void keepImage (const char* resourceName);

    /** Lets go of the typefaces built so far and the pictures kept; called at shut-down. */
    static void releaseTypefaces();

    static constexpr const char* regularTypeface = "futura_std_medium_0";
    static constexpr const char* boldTypeface = "futura_std_medium_1";
    static constexpr const char* italicTypeface = "futura_std_medium_2";
    static constexpr const char* boldItalicTypeface = "futura_std_medium_3";
};
