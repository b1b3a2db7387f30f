/*
 * Turns a screen's caption places into labels and positions them for the current scale. Each label
 * shares its index with its place, and layOut relies on that pairing, so both lists must grow
 * together.
 */
#include "ui/PanelCaptions.h"

#include "ui/CaptionedButtons.h"

void PanelCaptions::add (juce::Component& screen, std::span<const Place> newPlaces)
{
    for (const auto& place : newPlaces)
    {
        auto label = std::make_unique<juce::Label> (juce::String (place.text) + " caption", place.text);
        label->setJustificationType (juce::Justification::centred);
        label->setBorderSize ({});
        label->setMinimumHorizontalScale (0.7f);
        label->setColour (juce::Label::textColourId, ButtonCaption::colour (false));
        label->setInterceptsMouseClicks (false, false);
        // Index 0 is the back of the child order, which keeps captions beneath controls added
        // earlier.
        screen.addAndMakeVisible (*label, 0);
        places.push_back (place);
        labels.push_back (std::move (label));
    }
}

void PanelCaptions::layOut (const ResizableEditor& screen, float textHeight) const
{
    const int boxHeight = juce::roundToInt (textHeight);

    for (size_t i = 0; i < labels.size(); ++i)
    {
        const auto& p = places[i];
        labels[i]->setFont (ButtonCaption::font (textHeight * screen.mScale));
        screen.setBoundsScaled (labels[i].get(), p.x, p.y, p.width, boxHeight);
    }
}
