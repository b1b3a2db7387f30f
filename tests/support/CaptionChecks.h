#pragma once

#include "support/ControlOverlaps.h"
#include "support/PixelChecks.h"
#include "support/TextHeights.h"
#include "ui/CaptionedButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <limits>
#include <vector>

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

/** A caption on a screen: its text and where its letters lie; the label when the screen writes
    it as text, none for the letters of a picture. */
struct ScreenCaption
{
    juce::String text;
    juce::Rectangle<int> area;
    juce::Label* label = nullptr;
};

/** The captions a screen writes as text now: its shown labels named after their text
    ("VOLUME caption"). */
inline std::vector<ScreenCaption> textCaptionsOf (juce::Component& screen)
{
    std::vector<ScreenCaption> captions;

    for (auto* child : screen.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isVisible()
                                                              && label->getName() == label->getText() + " caption")
            captions.push_back ({ label->getText(), label->getBounds(), label });

    return captions;
}

/** What is wrong with captions on a screen as it is painted now (children included): a caption
    written as text that is cut (wider than its box squeezed as far as the label lets it, taller
    than its box, or outside the screen) or lies under another control; any caption whose letters
    stand lower than the lowest of the others', or stand out from the metal behind them by less
    than 4.5 : 1. One line per fault; empty when none. */
inline juce::StringArray captionFaultsOnPainting (juce::Component& screen, const std::vector<ScreenCaption>& captions)
{
    constexpr double leastContrast = 4.5;
    const auto painted = screen.createComponentSnapshot (screen.getLocalBounds());
    const auto overlaps = overlappingControls (screen);
    juce::StringArray faults;
    std::vector<int> rows;

    for (const auto& c : captions)
        rows.push_back (letterRowsIn (painted, c.area));

    for (size_t i = 0; i < captions.size(); ++i)
    {
        const auto& c = captions[i];
        const auto where = c.text + " " + c.area.toString() + ": ";

        if (auto* label = c.label)
        {
            const auto font = label->getFont();

            if (font.getStringWidthFloat (c.text) * label->getMinimumHorizontalScale() > (float) label->getWidth()
                || font.getHeight() > (float) label->getHeight() + 1.0f || ! screen.getLocalBounds().contains (c.area))
                faults.add (where + "cut, its text " + juce::String (font.getStringWidthFloat (c.text), 1) + " x "
                            + juce::String (font.getHeight(), 1));

            for (const auto& pair : overlaps)
                if (pair.contains (label->getName() + " " + label->getBounds().toString()))
                    faults.add (where + "covered: " + pair);
        }

        int othersLowest = std::numeric_limits<int>::max();

        for (size_t j = 0; j < captions.size(); ++j)
            if (j != i)
                othersLowest = juce::jmin (othersLowest, rows[j]);

        if (rows[i] < othersLowest && captions.size() > 1)
            faults.add (where + "letters " + juce::String (rows[i]) + " rows high, the others' at least " + juce::String (othersLowest));

        if (const auto contrast = textContrastIn (painted, c.area); contrast < leastContrast)
            faults.add (where + "contrast " + juce::String (contrast, 2) + " : 1");
    }

    return faults;
}
