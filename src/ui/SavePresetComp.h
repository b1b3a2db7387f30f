#pragma once

#include "ui/CorvaneComboBox.h"
#include "ui/CorvaneDrawableButton.h"
#include "ui/ResizableEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The panel over an editor screen that saves the current sound into a unit
    slot or into a preset file. Not modal: it hides itself when it is done. */
class SavePresetComp : public juce::Component,
                       public juce::Button::Listener,
                       public ResizableEditor,
                       public juce::TextEditor::Listener
{
public:
    SavePresetComp();
    ~SavePresetComp() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    /** Escape with the keyboard anywhere in the panel cancels it, as in its name field. */
    bool keyPressed (const juce::KeyPress& key) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    juce::TextEditor mNameEditor;
    juce::Label mRenameLabel;
    juce::Label mSaveLabel;
    CorvaneDrawableButton mOkButton;
    CorvaneDrawableButton mCancelButton;
    CorvaneDrawableButton mSaveTargetButton;
    CorvaneComboBox mSlotCombo;
    juce::String mProposedName;
    bool mSaveToUnit = false;

private:
    void takeKeyboard();
    void saveToUnit();
    void saveToFile();
    void showTargetControls();
    bool isKR404Family() const { return mKR404Family; }

    bool mKR404Family = false; // the family when the panel opened: its layout and rules follow it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavePresetComp)
};

/** A slot number for the slot list: a leading "0" below 10. */
juce::String formatSlotNumber (int n);
