#pragma once

#include "support/ControlOverlaps.h"
#include "support/TextHeights.h"
#include "ui/CaptionedButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What is wrong with a picture button's captions on a screen whose smallest text is that tall:
    each caption the button may show as tall as that text, whole on the button (squeezed at most
    as far as the button lets it; a two-word caption may take two lines where they fit),
    and the one shown now drawn in light strokes at its height. One line per fault; empty when
    none. */
inline juce::StringArray captionFaults (juce::Button& button, float smallestText, float brightness = 0.7f)
{
    float squeeze = 0.75f;
    juce::StringArray captions;
    float height = 0.0f;

    if (auto* images = dynamic_cast<CaptionedImagesButton*> (&button))
        std::tie (captions, height) = std::tuple (images->getCaptions(), images->getCaptionHeight());
    else if (auto* twoState = dynamic_cast<CaptionedDrawableButton*> (&button))
        std::tie (captions, height, squeeze) = std::tuple (twoState->getCaptions(), twoState->getCaptionHeight(), twoState->getNarrowestSqueeze());
    else if (auto* plain = dynamic_cast<CaptionedImageButton*> (&button))
        std::tie (captions, height) = std::tuple (juce::StringArray (plain->getCaption()), plain->getCaptionHeight());

    juce::StringArray faults;
    const auto where = button.getName() + " " + button.getBounds().toString() + ": ";

    if (captions.isEmpty() || captions[0].isEmpty())
        return juce::StringArray (where + "no caption of its own");

    if (height < smallestText)
        faults.add (where + "captions " + juce::String (height) + " high under the text's " + juce::String (smallestText));

    const auto font = ButtonCaption::font (height);
    const auto fits = [&] (const juce::String& line) { return font.getStringWidthFloat (line) * squeeze <= (float) button.getWidth(); };

    for (const auto& caption : captions)
    {
        const auto words = juce::StringArray::fromTokens (caption, " ", "");
        const bool onTwoLines = words.size() == 2 && fits (words[0]) && fits (words[1]) && 2.0f * height <= (float) button.getHeight();

        if (! fits (caption) && ! onTwoLines)
            faults.add (where + caption + " is cut at " + juce::String (height) + ": "
                        + juce::String (font.getStringWidthFloat (caption), 1) + " wide");
    }

    if (litRows (button, brightness) < juce::roundToInt (height * 0.4f))
        faults.add (where + "the caption is not drawn at its height");

    return faults;
}

/** The faults of the named picture buttons' captions on a screen as it is shown now (see above),
    and every control that lies over one of those buttons. */
inline juce::StringArray captionFaultsOnScreen (juce::Component& screen, std::initializer_list<const char*> names,
                                                float brightness = 0.7f)
{
    std::function<juce::Component* (juce::Component&, const juce::String&)> find = [&] (juce::Component& root, const juce::String& name)
    {
        for (auto* child : root.getChildren())
        {
            if (child->getName() == name)
                return child;

            if (auto* found = find (*child, name))
                return found;
        }

        return static_cast<juce::Component*> (nullptr);
    };

    juce::StringArray faults;
    const float smallest = smallestTextHeight (screen);

    for (auto* name : names)
    {
        if (auto* button = dynamic_cast<juce::Button*> (find (screen, name)))
            faults.addArray (captionFaults (*button, smallest, brightness));
        else
            faults.add (juce::String (name) + ": no such button");
    }

    for (const auto& pair : overlappingControls (screen))
        for (auto* name : names)
            if (pair.startsWith (juce::String (name) + " ") || pair.contains (juce::String ("/ ") + name + " "))
                faults.addIfNotAlreadyThere (pair);

    return faults;
}
