#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One row of the managers' lists, stored by value in CorvaneListBox. */
struct ListBoxItem
{
    /** Values of mKind the list box draws differently. */
    static constexpr int kindNameOnly = 2;
    static constexpr int kindSectionHeader = 5;
    static constexpr int kindUnitPreset = 6;

    juce::String mName;
    /** 5 section header, 6 unit preset with a type, 2 name only, else name and two text columns. */
    int mKind = 0;
    /** 1 draws an unnumbered row greyed. */
    int mState = 0;
    int mSlot = 0;
    juce::File mFile;
    juce::String mText1, mText2, mText3, mText4, mText5;
    /** The picture of the information bubble. */
    juce::Image mImage;
    /** For a unit preset: its type, 0 "Simulation" or 1 "Arcade"; below 0 none. */
    int mFlag = 0;
};
