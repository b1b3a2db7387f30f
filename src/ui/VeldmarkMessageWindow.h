#pragma once

#include "ui/VeldmarkDialogWindow.h"

/** The general message window: a title, a message, and the parts its owner
    adds before showing it. Exit codes: the single button 0 (after hiding the
    window), the left button 0, the right button 1, the middle button 2. */
class VeldmarkMessageWindow : public VeldmarkDialogWindow
{
public:
    VeldmarkMessageWindow (const juce::String& name, const juce::String& title, const juce::String& message,
                           juce::Justification messageJustification);
    ~VeldmarkMessageWindow() override;

    void setTitle (const juce::String& text);
    void setMessage (const juce::String& text);

    /** The message names a path or a web address (keepPathsWholeIn: the title and the message
        take a wider window's width). Called once the message and the buttons are set. */
    void keepPathsWhole();

    /** Each builder replaces the part it made before. */
    void setOneButton (const juce::String& text);
    void setTwoButtons (const juce::String& leftText, const juce::String& rightText);
    void setThreeButtons (const juce::String& leftText, const juce::String& middleText, const juce::String& rightText);
    void addDontShowAgainToggle();
    void addComboBox (const juce::String& name, const juce::StringArray& items);
    /** The progress value belongs to the caller and must outlive the window. */
    void addProgressBar (double& progress);
    void addTextEditor (const juce::String& name, const juce::String& text);
    void addLabel (const juce::String& name, const juce::String& text);

    /** The toggle's state; false when no toggle was added. */
    bool isDontShowAgainOn() const;

    /** A window with a text field opens with the keyboard in it and its text selected,
        so what is typed replaces it. */
    void grabInitialFocus() override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;

    juce::Label mTitleLabel, mMessageLabel;
    std::unique_ptr<juce::TextButton> mSingleButton, mLeftButton, mRightButton, mMiddleButton;
    std::unique_ptr<juce::ToggleButton> mDontShowAgainToggle;
    std::unique_ptr<juce::ComboBox> mComboBox;
    std::unique_ptr<juce::ProgressBar> mProgressBar;
    std::unique_ptr<juce::TextEditor> mTextEditor;
    std::unique_ptr<juce::Label> mExtraLabel;

private:
    std::unique_ptr<juce::TextButton> makeButton (const juce::String& text, juce::Rectangle<int> bounds);
    juce::Rectangle<int> centredPartBounds() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeldmarkMessageWindow)
};
