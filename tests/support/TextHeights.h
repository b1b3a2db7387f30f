#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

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

/** Rows of an area of a painted screen that carry light strokes (letters) brighter than
    the given brightness: at least two such pixels in a row. */
inline int litRowsIn (const juce::Image& painted, juce::Rectangle<int> area, float brightness)
{
    area = area.getIntersection (painted.getBounds());
    int rows = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        int light = 0;

        for (int x = area.getX(); x < area.getRight(); ++x)
            light += painted.getPixelAt (x, y).getBrightness() > brightness ? 1 : 0;

        rows += light >= 2 ? 1 : 0;
    }

    return rows;
}

/** Rows of a button's picture that carry light strokes (a caption's letters) on its dark face. */
inline int litRows (juce::Component& button, float brightness = 0.7f)
{
    const auto painted = button.createComponentSnapshot (button.getLocalBounds());
    return litRowsIn (painted, painted.getBounds(), brightness);
}

/** How tall the letters written in an area of a painted screen stand, in rows: those whose
    strokes are brighter than halfway from the metal around them (the area's middle pixel)
    to the brightest. */
inline int letterRowsIn (const juce::Image& painted, juce::Rectangle<int> area)
{
    area = area.getIntersection (painted.getBounds());
    std::vector<float> values;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            values.push_back (painted.getPixelAt (x, y).getBrightness());

    if (values.empty())
        return 0;

    std::sort (values.begin(), values.end());
    return litRowsIn (painted, area, (values[values.size() / 2] + values.back()) * 0.5f);
}
