/*
 * Runs a text editor on top of the value box and blocks until it is closed. A click goes to the
 * owner slider, which fills mEditText and calls runValueEditor; once the loop ends, the typed text
 * is back in mEditText for the slider to parse. The text editor callbacks serve both this editor
 * and the label's built-in one, and endValueEditor tells them apart.
 */
#include "ui/CorvaneSliderLabel.h"

#include "ui/CorvaneSlider.h"
#include "ui/CorvaneSliderTextEditor.h"
#include "ui/DialogRunner.h"
#include "ui/UiResources.h"

namespace
{
    constexpr float editorFontHeightRatio = 1.1f;
}

CorvaneSliderLabel::CorvaneSliderLabel (CorvaneSlider* ownerSlider)
    : juce::Label (juce::String(), juce::String()),
      mOwnerSlider (ownerSlider)
{
    setRepaintsOnMouseActivity (true);
}

CorvaneSliderLabel::~CorvaneSliderLabel() = default;

void CorvaneSliderLabel::mouseUp (const juce::MouseEvent& e)
{
    // Only a plain click counts: a drag, a release outside the box or a right button opens
    // nothing.
    if (! e.mouseWasDraggedSinceMouseDown()
        && getLocalBounds().contains (e.getPosition())
        && ! e.mods.isRightButtonDown()
        && mOwnerSlider != nullptr)
        mOwnerSlider->showValueEditor();
}

void CorvaneSliderLabel::runValueEditor()
{
    // Set before the loop starts, because the slider asks isEditing when it decides whether to
    // hide the box.
    mEditing = true;

    // The editor is owned by this call, not by the box, so it is still freed if the box is deleted
    // during the loop.
    auto editor = std::make_unique<CorvaneSliderTextEditor>();
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    editor->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    editor->setColour (juce::TextEditor::highlightColourId, juce::Colours::black);
    editor->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    editor->setBounds (0, 0, getWidth(), getHeight());
    editor->setFont (UiResources::getFont (UiResources::boldTypeface, (float) getHeight() * editorFontHeightRatio));
    editor->setText (mEditText, false);
    editor->selectAll();

    addAndMakeVisible (*editor);
    editor->addListener (this);
    mValueEditor = editor.get();

    juce::Component::SafePointer<CorvaneSliderLabel> self (this);
    DialogRunner::runUnscriptedLoop (*editor);

    // The box can be deleted with its slider while the loop runs.
    if (self == nullptr)
        return;

    mEditText = editor->getText();
    repaint();
    // The text has been read by now, and the pointer is cleared before the editor goes so that it
    // never dangles.
    mValueEditor = nullptr;
    editor.reset();
    mEditing = false;
}

bool CorvaneSliderLabel::endValueEditor (juce::TextEditor& editor)
{
    if (&editor != mValueEditor)
        return false;

    // This only ends the modal state. The editor is deleted later by runValueEditor, so it stays
    // valid while its own callback returns.
    editor.exitModalState (0);
    return true;
}

void CorvaneSliderLabel::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (! endValueEditor (editor))
        juce::Label::textEditorReturnKeyPressed (editor);
}

void CorvaneSliderLabel::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (! endValueEditor (editor))
        juce::Label::textEditorEscapeKeyPressed (editor);
}

void CorvaneSliderLabel::textEditorFocusLost (juce::TextEditor& editor)
{
    if (! endValueEditor (editor))
        juce::Label::textEditorFocusLost (editor);
}
