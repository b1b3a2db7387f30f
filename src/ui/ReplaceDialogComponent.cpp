/*
 * Asks what to do about a file that already exists and packs the choice and the "Apply to all"
 * tick into one exit code. The three choices form a radio group, and their clicks in buttonClicked
 * show or hide the name editor and enable OK. While renaming is chosen, updateOkForRename looks at
 * the disk after every edit. OK writes the editor's text through mResult and exits, whereas Escape
 * and the close button go through answerDoNothing without waiting for a posted click. The owner's
 * string must outlive the window.
 */
#include "ui/ReplaceDialogComponent.h"

#include "ui/DialogScale.h"
#include "device/TransferQueues.h"
#include "files/NameRules.h"
#include "ui/PromptPictures.h"

namespace
{
    constexpr int choiceGroup = 1;
    // Added to the choice when "Apply to all" is ticked: "Rename it" gives 2 alone and 10 + 2 = 12
    // for all.
    constexpr int forAllOffset = 10;
    constexpr int doNothingCode = 3;
}

ReplaceDialogComponent::ReplaceDialogComponent (const juce::String& existingFilePath, juce::String& result)
    : juce::TopLevelWindow ("Update Window", true),
      mFilePath (existingFilePath),
      mResult (result)
{
    mMessageLabel.setFont (juce::Font (15.0f));
    mMessageLabel.setJustificationType (juce::Justification::centred);
    mMessageLabel.setEditable (false, false, false);
    mMessageLabel.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    mMessageLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (mMessageLabel);

    mNameEditor.setMultiLine (false);
    mNameEditor.setReturnKeyStartsNewLine (false);
    mNameEditor.setReadOnly (false);
    mNameEditor.setScrollbarsShown (false);
    mNameEditor.setCaretVisible (true);
    mNameEditor.setPopupMenuEnabled (true);
    mNameEditor.setText ({}, false);
    addAndMakeVisible (mNameEditor);

    // The list type is spelled out because the image button and the toggles share just their base
    // class.
    for (auto* button : std::initializer_list<juce::Button*> { &mOkButton, &mReplaceToggle, &mRenameToggle,
                                                               &mDoNothingToggle, &mApplyToAllToggle })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    mFile = juce::File (existingFilePath);
    mMessageLabel.setText ("There is already a file named \"" + mFile.getFileNameWithoutExtension()
                               + "\" in your folder. What do you want to do?",
                           juce::dontSendNotification);

    // A shared group id makes the toggles exclusive: switching one on switches the others off.
    for (auto* toggle : { &mReplaceToggle, &mRenameToggle, &mDoNothingToggle })
        toggle->setRadioGroupId (choiceGroup);

    PromptPictures::setButtonImages (mOkButton, "button_ok_png", "button_ok_pressed_png", 39, 24, "OK", false);
    mOkButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));

    // Must precede setSize, whose call to resized() places the children by this scale.
    mScale = getDialogGuiScale();
    setSize ((int) ((float) baseWidth * mScale), (int) ((float) baseHeight * mScale));

    // Arrives once the window runs: "Replace it" is the starting choice.
    mReplaceToggle.triggerClick();

    mNameEditor.setInputRestrictions (maxNameLength, nameCharacters);
    mNameEditor.addListener (this);

    // The proposal is in place before the click posted above is handled, and that click copies the
    // editor's text into mResult. The change message sent here has no effect unless "Rename it" is
    // on.
    if (mFile.exists())
        mNameEditor.setText (TransferQueues::firstFreeSibling (mFile).getFileNameWithoutExtension(), true);
}

ReplaceDialogComponent::~ReplaceDialogComponent()
{
    mNameEditor.removeListener (this);
}

void ReplaceDialogComponent::visibilityChanged()
{
    if (isOnDesktop() && isVisible())
    {
        // The base class is named in the lambda so that running it does not call this override
        // again.
        mFront.shown ([this] { juce::TopLevelWindow::visibilityChanged(); });
        return;
    }

    juce::TopLevelWindow::visibilityChanged();
    mFront.stop();
}

void ReplaceDialogComponent::paint (juce::Graphics& g)
{
    const juce::Rectangle<int> area (0, 0, (int) ((float) baseWidth * mScale), (int) ((float) baseHeight * mScale));
    PromptPictures::drawFrame (g, area);
}

void ReplaceDialogComponent::resized()
{
    setLabelBoundsScaled (&mMessageLabel, 25, 12, 450, 63, 20);
    setTextEditorBoundsScaled (&mNameEditor, 150, 113, 285, 26, 20);
    mNameEditor.setIndents (0, mNameEditor.getTopIndent());
    setBoundsScaled (&mReplaceToggle, 25, 80, 109, 24);
    setBoundsScaled (&mRenameToggle, 25, 115, 109, 24);
    setBoundsScaled (&mDoNothingToggle, 25, 150, 109, 24);
    setBoundsScaled (&mApplyToAllToggle, 200, 180, 109, 24);
    setBoundsScaled (&mOkButton, 150, 180, 39, 24);
}

void ReplaceDialogComponent::updateOkForRename()
{
    const auto text = mNameEditor.getText();
    // The typed text has no extension, so "Hall" is tested as "Hall.cvn" in the existing file's
    // folder. OK stays disabled while such a file exists or the name is unusable.
    const auto free = NameRules::isUsableFileName (text)
                   && ! mFile.getSiblingFile (text + presetExtension).exists();
    mOkButton.setEnabled (free);
}

void ReplaceDialogComponent::buttonClicked (juce::Button* button)
{
    if (button == &mReplaceToggle)
    {
        // Replacing needs no new name, so OK is enabled even if an earlier rename text had
        // disabled it.
        mOkButton.setEnabled (true);
        mResult = mNameEditor.getText();
        mNameEditor.setVisible (false);
    }
    else if (button == &mRenameToggle)
    {
        mResult = mNameEditor.getText();
        mNameEditor.setVisible (true);
        // The text may have changed or been rejected before, so OK is judged afresh on switching
        // to rename.
        updateOkForRename();
    }
    else if (button == &mDoNothingToggle)
    {
        mOkButton.setEnabled (true);
        mNameEditor.setVisible (false);
    }
    else if (button == &mOkButton)
    {
        // The text is written whatever the choice is, so the owner should take it as a new name
        // just for codes 2 and 12.
        mResult = mNameEditor.getText();

        auto code = mApplyToAllToggle.getToggleState() ? forAllOffset : 0;

        if (mReplaceToggle.getToggleState())
            code += 1;
        else if (mRenameToggle.getToggleState())
            code += 2;
        else if (mDoNothingToggle.getToggleState())
            code += doNothingCode;

        exitModalState (code);
    }
}

void ReplaceDialogComponent::answerDoNothing()
{
    // Answered at once, as "OK" would answer it: a posted click could come after the
    // starting choice that the window posts to itself.
    mDoNothingToggle.setToggleState (true, juce::sendNotificationSync);
    // Gives 3, or 13 with "Apply to all" ticked, while getCancelCode answers 13 regardless of the
    // tick.
    exitModalState ((mApplyToAllToggle.getToggleState() ? forAllOffset : 0) + doNothingCode);
}

bool ReplaceDialogComponent::keyPressed (const juce::KeyPress& key)
{
    if (! key.isKeyCode (juce::KeyPress::escapeKey))
        return juce::TopLevelWindow::keyPressed (key);

    answerDoNothing();
    return true;
}

void ReplaceDialogComponent::textEditorTextChanged (juce::TextEditor&)
{
    // Under the other two choices the text is not needed, and judging it could wrongly disable OK.
    if (mRenameToggle.getToggleState())
        updateOkForRename();
}

void ReplaceDialogComponent::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // While OK is disabled the posted click is ignored, so Return cannot confirm a rejected name.
    mOkButton.triggerClick();
}
