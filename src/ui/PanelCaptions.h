#pragma once

#include "ui/ResizableEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <span>
#include <vector>

/** The captions a screen writes over its background: its sections' titles and the names
    under its knobs and over its meters. Written as text in the light grey of the buttons'
    captions, they stay as tall as the screen's other small text at every scale and stand out
    from the dark metal, where letters drawn into the background shrank with it and were a dim
    grey. */
class PanelCaptions
{
public:
    /** One caption at full size: the left, top and width of its box. */
    struct Place
    {
        const char* text;
        int x, y, width;
    };

    /** Adds a label named after its text ("VOLUME caption") for each place, under every
        control the screen holds, as the background's own letters were. */
    void add (juce::Component& screen, std::span<const Place> places);

    /** Places them at the screen's scale, each in a box as tall as its text. */
    void layOut (const ResizableEditor& screen, float textHeight) const;

private:
    std::vector<Place> places;
    std::vector<std::unique_ptr<juce::Label>> labels;
};
