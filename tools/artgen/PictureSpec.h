#pragma once

#include <juce_graphics/juce_graphics.h>

/** One row of the size table: a picture's name, frame size, frame count, style and caption. */
struct PictureSpec
{
    juce::String name;
    int width = 0;
    int height = 0;
    int frames = 1;
    juce::String style;
    juce::String caption;   // "-" in the table: none; "_" stands for a space

    bool has (const char* part) const  { return name.contains (part); }

    /** Pressed pictures: "pushed", "pressed", "clic", the lower half of a two-part button,
        or a name ending in "_down" where "down" is not the arrow's direction. */
    bool isPressed() const
    {
        return has ("pushed") || has ("pressed") || has ("clic") || has ("_bas_") || has ("_down_survol")
            || (name.endsWith ("_down_png") && caption != "down") || name.endsWith ("2_png");
    }

    bool isOver() const  { return has ("survol"); }
    bool isLinked() const  { return has ("_lnk"); }

    bool isOn() const
    {
        // "_on_" as a whole word: "btn_user_one_off_png" is an off picture.
        if (has ("_on_") || name.endsWith ("2_png"))
            return true;

        return ! (has ("_off") || has ("_lnk") || name.endsWith ("1_png")) && ! name.startsWith ("on_off");
    }
};

/** Reads the size table; blank lines and lines starting with '#' are skipped. */
juce::Array<PictureSpec> readPictureTable (const juce::File& table);

/** Draws the picture of one picture (all frames) into an ARGB image of the picture's size. */
juce::Image renderPicture (const PictureSpec& picture);
