#pragma once

#include <juce_graphics/juce_graphics.h>

/** The layout of a text that names a file's path or a web page's address, so that the user can
    read it whole: a path breaks only after one of its "/", never inside a name, whatever blanks
    its folder names hold; the text's other words break between words. A path starts at a word
    that starts with "/" or holds "://" and runs to its line's end: a name may hold blanks, so
    the words after a path on its line cannot be told from its names. */
namespace PathText
{
    /** Below this a text is no longer comfortably read: a part that still does not fit asks
        for more room rather than a smaller font. */
    constexpr float minimumFontHeight = 11.0f;

    /** Whether the line holds a path. */
    bool isPath (const juce::String& line);

    /** Where the line's path starts; -1 when it holds none. */
    int pathStart (const juce::String& line);

    /** The pieces a line may break between: the words before its path, each with the blank
        after it, then the path's parts, each up to and with its "/" (an address's scheme, as
        "https://", is one with the name after it). */
    juce::StringArray pieces (const juce::String& line);

    /** The text's lines as drawn width wide in font: each piece whole, on one line. */
    juce::StringArray layOut (const juce::String& text, const juce::Font& font, float width);

    /** The width of the text's widest piece in font: what a line must hold. */
    float widestPiece (const juce::String& text, const juce::Font& font);

    /** The font to draw the text in, in an area: the given one, or a smaller one down to
        minimumFontHeight, in which each piece fits the width and the lines the height; below
        that only as small as the widest piece needs, so that nothing is ever cut. */
    juce::Font fit (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area);
}
