/*
 * While modal, refuses events meant for other components, and closes itself if a mouse button is
 * down at that moment.
 */
#include "ui/CorvaneSliderTextEditor.h"

CorvaneSliderTextEditor::CorvaneSliderTextEditor()
    : juce::TextEditor (juce::String(), 0)
{
}

CorvaneSliderTextEditor::~CorvaneSliderTextEditor() = default;

bool CorvaneSliderTextEditor::canModalEventBeSentToComponent (const juce::Component*)
{
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        exitModalState (0);

    return false;
}
