#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "device/RecordArrays.h"

#include <memory>

/** One row of the managers' lists, stored by value in CorvaneListBox. */
struct ListBoxItem
{
    /** Values of kind the list box draws differently. */
    static constexpr int kindNameOnly = 2;
    static constexpr int kindSectionHeader = 5;
    static constexpr int kindUnitPreset = 6;

    /** The shown name: a unit slot's name, a catalogue name, a file name or a hint text. */
    juce::String name;
    /** 0 cabinet, 2 user file (name only), 5 empty-slot hint row, 6 unit preset with a type. */
    int kind = 0;
    /** Computer rows: 1 when a unit slot already bears this row's unit name; drawn greyed. */
    int presentOnDevice = 0;
    int slot = 0;
    juce::File file;
    /** The name the row will bear on the unit. */
    juce::String deviceName;
    /** Cabinet rows: "Guitar" or "Bass". */
    juce::String category;
    juce::String sizeName;
    /** text4 is the information bubble's description. */
    juce::String text4, text5;
    /** The picture of the information bubble. */
    juce::Image image;
    /** For a unit preset: its type, 0 "Simulation" or 1 "Arcade"; below 0 none. */
    int iconIndex = 0;
    /** The bubble's picture still encoded, for rows without an image: decoded only when the
        bubble is shown, so that a list of a thousand rows is built without decoding or
        copying any. */
    std::shared_ptr<const juce::MemoryBlock> picture;
};

/** A list's rows, owned by value. */
using ListItemArray = RecordArray<ListBoxItem>;
