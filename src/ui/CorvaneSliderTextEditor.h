#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The modal editor in which a slider value is typed. A mouse press anywhere
    else ends it, and that press reaches nothing. */
class CorvaneSliderTextEditor : public juce::TextEditor
{
public:
    CorvaneSliderTextEditor();
    ~CorvaneSliderTextEditor() override;

    bool canModalEventBeSentToComponent (const juce::Component* target) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneSliderTextEditor)
};
