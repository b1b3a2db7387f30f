/*
 * Builds the unscaled rename prompt inside the dialog body and keeps its Yes button in step with
 * the typed name. The constructor proposes a name, textEditorTextChanged judges later edits, and
 * buttonClicked repeats the judgement before it writes through mResult and ends the modal state.
 * The owner's string is held by reference and must outlive the window.
 */
#include "ui/RenameWindow.h"

#include "files/NameRules.h"

RenameWindow::RenameWindow (const juce::String& clashingName, juce::String& result,
                            const juce::StringArray& existingNames, int maxLength)
    : VeldmarkDialogWindow ("Rename Window"),
      mMaxLength (maxLength),
      mOriginalName (clashingName),
      mResult (result),
      mExistingNames (existingNames)
{
    addBodyLabel (mTitleLabel, "Title", "Name error!", mTitleFont, juce::Justification::centred, { 0, 23, 610, 23 });
    addBodyLabel (mMessageLabel, "label 1",
                  "A Corvane user impulse has already this name.\nTo proceed, the file \"" + clashingName
                      + "\" needs to be renamed.",
                  mTextFont, juce::Justification::centred, { 50, 60, 510, 60 });
    mMessageLabel.setMinimumHorizontalScale (1.0f);

    mNameEditor.setMultiLine (false);
    mNameEditor.setReturnKeyStartsNewLine (false);
    mNameEditor.setReadOnly (false);
    mNameEditor.setScrollbarsShown (false);
    mNameEditor.setCaretVisible (true);
    mNameEditor.setPopupMenuEnabled (true);
    mNameEditor.setBounds (200, 130, 210, 20);
    mNameEditor.setFont (mTextFont);
    mNameEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::black);
    mNameEditor.setInputRestrictions (mMaxLength, NameRules::allowedCharacters);
    // No change message is sent for the proposal, so the confirm label and the Yes button keep
    // their starting state until the user edits.
    mNameEditor.setText (makeUniqueName (clashingName), false);
    mNameEditor.addListener (this);
    mBody.addAndMakeVisible (mNameEditor);
    takeFocusIfShowing (mNameEditor);

    addBodyLabel (mConfirmLabel, "confirm label", confirmText, mTextFont, juce::Justification::centred,
                  { 50, 170, 510, 40 });
    mConfirmLabel.setMinimumHorizontalScale (1.0f);

    mNoButton.setButtonText ("No");
    mNoButton.setName ("No");
    mNoButton.setBounds (130, 270, 100, 24);
    mNoButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    setCancellingButton (&mNoButton);
    mNoButton.addListener (this);
    mBody.addAndMakeVisible (mNoButton);

    mYesButton.setButtonText ("Yes");
    mYesButton.setName ("Yes");
    mYesButton.setBounds (380, 270, 100, 24);
    // This shortcut serves when the editor lacks the keyboard; a focused editor takes Return
    // itself and reports it to textEditorReturnKeyPressed.
    mYesButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    mYesButton.addListener (this);
    mBody.addAndMakeVisible (mYesButton);
}

RenameWindow::~RenameWindow()
{
    mNameEditor.removeListener (this);
}

juce::String RenameWindow::makeUniqueName (const juce::String& name) const
{
    return NameRules::makeUniqueName (name, mMaxLength, mExistingNames);
}

juce::String RenameWindow::filterName (const juce::String& name)
{
    return NameRules::filterName (name);
}

void RenameWindow::buttonClicked (juce::Button* button)
{
    // A name that fails the check leaves the window open and the owner's text unchanged.
    if (button == &mYesButton)
    {
        // The check runs again: a name must never become an unusable file name.
        if (! NameRules::isUsableFileName (mNameEditor.getText())
             || NameRules::isNameInUse (mNameEditor.getText(), mExistingNames))
            return;

        mResult = mNameEditor.getText();
        exitModalState (1);
    }
    else if (button == &mNoButton)
    {
        exitModalState (0);
    }
}

void RenameWindow::textEditorTextChanged (juce::TextEditor&)
{
    const auto text = mNameEditor.getText();

    // Unusable text returns early, so the list of existing names is searched for usable names
    // alone.
    if (! NameRules::isUsableFileName (text))
    {
        mConfirmLabel.setText (invalidText, juce::dontSendNotification);
        mYesButton.setEnabled (false);
        return;
    }

    mConfirmLabel.setText (confirmText, juce::dontSendNotification);
    mYesButton.setEnabled (true);

    // Comes last because it overrides the confirm text and the enabled button set just above.
    if (NameRules::isNameInUse (text, mExistingNames))
    {
        mConfirmLabel.setText (inUseText, juce::dontSendNotification);
        mYesButton.setEnabled (false);
    }
}

void RenameWindow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // A posted click is ignored by a disabled button, so Return cannot accept a name that
    // textEditorTextChanged has rejected.
    mYesButton.triggerClick();
}
