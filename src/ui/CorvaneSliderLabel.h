#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CorvaneSlider;

/** The value box of a slider: shows the value text and, on a click, lets the
    owner slider open its modal value editor over it. */
class CorvaneSliderLabel : public juce::Label
{
public:
    /** The owner may be null for a slider that is not the program's own. */
    explicit CorvaneSliderLabel (CorvaneSlider* ownerSlider);
    ~CorvaneSliderLabel() override;

    /** Runs the modal value editor over the box, from and back into mEditText. */
    void runValueEditor();

    bool isEditing() const noexcept { return mEditing; }

    /** The text the modal value editor starts from and leaves behind. */
    juce::String mEditText;

    void mouseUp (const juce::MouseEvent&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

private:
    bool endValueEditor (juce::TextEditor&);

    CorvaneSlider* mOwnerSlider = nullptr;
    bool mEditing = false;
    juce::TextEditor* mValueEditor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneSliderLabel)
};
