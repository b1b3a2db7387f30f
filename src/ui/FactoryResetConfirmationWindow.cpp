/*
 * Asks the user to confirm a factory reset and reports the answer only as the modal exit code;
 * nothing is reset here. The constructor lays out the text, a Yes/No pair and two buttons on the
 * body, and buttonClicked handles them all. OK starts disabled and a click on either toggle
 * enables it, so a code of 1 or 2 follows a choice the user made.
 */
#include "ui/FactoryResetConfirmationWindow.h"

#include "device/MainTraitement.h"

namespace
{
    constexpr int choiceGroup = 1;

    // Without a controller the title is empty and the window can still be built.
    juce::String currentDeviceTitle()
    {
        auto* controller = MainTraitement::getInstance();
        return controller != nullptr ? controller->getDeviceTitle() : juce::String();
    }
}

FactoryResetConfirmationWindow::FactoryResetConfirmationWindow()
    : FactoryResetConfirmationWindow (currentDeviceTitle())
{
}

FactoryResetConfirmationWindow::FactoryResetConfirmationWindow (const juce::String& deviceTitle)
    : VeldmarkDialogWindow ("Factory Reset Confirmation")
{
    addBodyLabel (mTitleLabel, "Title", "Factory Reset Confirmation", mTitleFont, juce::Justification::centred,
                  { 0, 23, 610, 23 });
    addBodyLabel (mMessageLabel, "Message Label",
                  "Please confirm that you want to reset the " + deviceTitle + " to its factory settings.",
                  mTextFont, juce::Justification::topLeft, { 110, 92, 390, 180 });
    mMessageLabel.setMinimumHorizontalScale (1.0f);

    for (auto* toggle : { &mYesToggle, &mNoToggle })
    {
        // JUCE applies a radio group among siblings, so both toggles need the same parent, mBody,
        // for one to switch the other off.
        toggle->setRadioGroupId (choiceGroup);
        toggle->addListener (this);
        toggle->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        mBody.addAndMakeVisible (*toggle);
    }

    mYesToggle.setBounds (130, 162, 360, 24);
    mNoToggle.setBounds (130, 192, 360, 24);

    addBodyLabel (mErrorLabel, "Error label", {}, mTextFont, juce::Justification::topLeft, { 130, 222, 390, 60 });
    mErrorLabel.setColour (juce::Label::textColourId, juce::Colour (255, 0, 0));
    mErrorLabel.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    mErrorLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);

    addBodyButton (mBackButton, "< Back", { 130, 270, 100, 24 });
    // Return is tied to Back rather than OK, so pressing it out of habit leaves without
    // confirming.
    mBackButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    setCancellingButton (&mBackButton);
    mBackButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    addBodyButton (mOkButton, "OK", { 380, 270, 100, 24 });
    mOkButton.setEnabled (false);
    mOkButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    hideSocialButtons();
    hideHelpPanel();
}

FactoryResetConfirmationWindow::~FactoryResetConfirmationWindow() = default;

void FactoryResetConfirmationWindow::buttonClicked (juce::Button* button)
{
    // The caller tells the exit codes apart: 0 for Back, 1 for OK with Yes chosen, 2 for OK with
    // No. Buttons not handled here go to the base class.
    if (button == &mBackButton)
        exitModalState (0);
    else if (button == &mYesToggle || button == &mNoToggle)
        mOkButton.setEnabled (true);
    else if (button == &mOkButton)
        exitModalState (mYesToggle.getToggleState() ? 1 : 2);
    else
        VeldmarkDialogWindow::buttonClicked (button);
}
