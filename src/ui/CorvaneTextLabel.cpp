/*
 * Sets up a JUCE text editor as a passive block of text; the constructor does all the work, and
 * the empty drag handler keeps the base class from selecting.
 */
#include "ui/CorvaneTextLabel.h"

CorvaneTextLabel::CorvaneTextLabel (const juce::String& name)
    : juce::TextEditor (name, 0)
{
    setReadOnly (true);
    setCaretVisible (false);
    setMultiLine (true, true);
    setScrollbarsShown (true);
    setMouseCursor (juce::MouseCursor::NormalCursor);
    // Zero alpha lets whatever lies behind the text show through.
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00FFFFFF));
    setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00FFFFFF));

    // The editor keeps its scroll bar inside a child viewport, so the bar is reached by searching
    // the children.
    for (auto* child : getChildren())
    {
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
        {
            auto& bar = viewport->getVerticalScrollBar();
            bar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xFF262626));
            bar.setColour (juce::ScrollBar::trackColourId, juce::Colour (0xFF808080));
        }
    }
}

CorvaneTextLabel::~CorvaneTextLabel() = default;

void CorvaneTextLabel::mouseDrag (const juce::MouseEvent&)
{
}
