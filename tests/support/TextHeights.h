#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <limits>

/** The labels a window shows now with a text, among its visible children: its labels, its
    selectors' texts and its knobs' values (all labels to the library). */
inline juce::Array<juce::Label*> visibleLabels (juce::Component& root)
{
    juce::Array<juce::Label*> labels;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (! child->isVisible())
                continue;

            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText().isNotEmpty())
                labels.add (label);

            visit (*child);
        }
    };

    visit (root);
    return labels;
}

/** The height of the smallest text a window writes now (see visibleLabels). */
inline float smallestTextHeight (juce::Component& root)
{
    float smallest = std::numeric_limits<float>::max();

    for (auto* label : visibleLabels (root))
        smallest = juce::jmin (smallest, label->getFont().getHeight());

    return smallest;
}

/** Rows of a button's picture that carry light strokes (a caption's letters) on its dark face. */
inline int litRows (juce::Component& button, float brightness = 0.7f)
{
    const auto painted = button.createComponentSnapshot (button.getLocalBounds());
    int rows = 0;

    for (int y = 0; y < painted.getHeight(); ++y)
    {
        int light = 0;

        for (int x = 0; x < painted.getWidth(); ++x)
            light += painted.getPixelAt (x, y).getBrightness() > brightness ? 1 : 0;

        rows += light >= 2 ? 1 : 0;
    }

    return rows;
}
