#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The controls a user reads or clicks on a screen that lie over one another: each pair of
    visible buttons, selectors, knobs, fields and labels with text among the screen's own
    children whose drawn areas share pixels, as "a / b". Pictures, panels and mouse zones under
    the controls are not counted. */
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

    // What a control draws on: a knob's dial and its value box, which lies where the screen put
    // it, leave the rest of the knob's area empty (a round dial is drawn in the square at the
    // middle of its part of the knob); any other control fills its area.
    auto drawnAreas = [] (juce::Component& c)
    {
        juce::Array<juce::Rectangle<int>> areas;

        if (auto* knob = dynamic_cast<juce::Slider*> (&c))
        {
            const auto dial = knob->getLookAndFeel().getSliderLayout (*knob).sliderBounds;
            const int side = juce::jmin (dial.getWidth(), dial.getHeight());
            areas.add ((knob->isRotary() ? dial.withSizeKeepingCentre (side, side) : dial) + knob->getPosition());

            for (auto* child : knob->getChildren())
                if (child->isVisible())
                    areas.add (child->getBounds() + knob->getPosition());

            return areas;
        }

        // A tick box writes its tick and text three quarters of its height high, centred.
        if (dynamic_cast<juce::ToggleButton*> (&c) != nullptr)
        {
            areas.add (c.getBounds().withSizeKeepingCentre (c.getWidth(), juce::roundToInt ((float) c.getHeight() * 0.75f)));
            return areas;
        }

        // A label whose text fits on one line writes on its text's width and one line's
        // height, placed as it is justified.
        if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && ! label->getText().containsChar ('\n'))
        {
            const auto room = label->getBorderSize().subtractedFrom (label->getBounds());
            const auto font = label->getFont();
            const int textWidth = (int) std::ceil (font.getStringWidthFloat (label->getText()));

            if (textWidth <= room.getWidth())
            {
                const int height = juce::jmin (room.getHeight(), (int) std::ceil (font.getHeight()));
                const auto j = label->getJustificationType();
                const int x = j.testFlags (juce::Justification::right) ? room.getRight() - textWidth
                            : j.testFlags (juce::Justification::horizontallyCentred) ? room.getCentreX() - textWidth / 2
                            : room.getX();
                const int y = j.testFlags (juce::Justification::bottom) ? room.getBottom() - height
                            : j.testFlags (juce::Justification::verticallyCentred) ? room.getCentreY() - height / 2
                            : room.getY();
                areas.add ({ x, y, textWidth, height });
                return areas;
            }
        }

        areas.add (c.getBounds());
        return areas;
    };

    // A button that lies wholly inside a text field (its clear button) is part of the field.
    auto partOf = [] (juce::Component& inner, juce::Component& outer)
    {
        return dynamic_cast<juce::TextEditor*> (&outer) != nullptr && outer.getBounds().contains (inner.getBounds());
    };

    auto overlap = [&] (juce::Component& a, juce::Component& b)
    {
        if (partOf (a, b) || partOf (b, a))
            return false;

        for (auto& ra : drawnAreas (a))
            for (auto& rb : drawnAreas (b))
                if (ra.intersects (rb))
                    return true;

        return false;
    };

    juce::StringArray found;

    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
            if (overlap (*controls[i], *controls[j]))
                found.add (controls[i]->getName() + " " + controls[i]->getBounds().toString() + " / "
                           + controls[j]->getName() + " " + controls[j]->getBounds().toString());

    return found;
}
