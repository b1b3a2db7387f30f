#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A read-only, scrollable, word-wrapped text area for long descriptions.
    Dragging over it selects nothing. */
class CorvaneTextLabel : public juce::TextEditor
{
public:
    explicit CorvaneTextLabel (const juce::String& name);
    ~CorvaneTextLabel() override;

    void mouseDrag (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneTextLabel)
};
