#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The controls a user reads or clicks on a screen that lie over one another: each pair of
    visible buttons, selectors, knobs, fields and labels with text among the screen's own
    children whose areas share pixels, as "a / b". Pictures, panels and mouse zones under the
    controls are not counted. */
inline juce::StringArray overlappingControls (juce::Component& screen)
{
    auto isControl = [] (juce::Component& c)
    {
        if (auto* label = dynamic_cast<juce::Label*> (&c))
            return label->getText().isNotEmpty();

        return dynamic_cast<juce::Button*> (&c) != nullptr || dynamic_cast<juce::ComboBox*> (&c) != nullptr
            || dynamic_cast<juce::Slider*> (&c) != nullptr || dynamic_cast<juce::TextEditor*> (&c) != nullptr;
    };

    juce::Array<juce::Component*> controls;

    for (auto* child : screen.getChildren())
        if (child->isVisible() && ! child->getBounds().isEmpty() && isControl (*child))
            controls.add (child);

    juce::StringArray found;

    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
            if (controls[i]->getBounds().intersects (controls[j]->getBounds()))
                found.add (controls[i]->getName() + " " + controls[i]->getBounds().toString() + " / "
                           + controls[j]->getName() + " " + controls[j]->getBounds().toString());

    return found;
}
