/*
 * Lays out the log-in form on the message window base: captions, two fields and an error line,
 * then the buttons. It checks nothing itself; what was typed stays in the fields until the owner
 * reads it through the getters.
 */
#include "app/SignInWindow.h"

namespace
{
    constexpr int captionX = 110, fieldX = 230, fieldWidth = 270, rowHeight = 26;
    constexpr int loginY = 150, passwordY = 185, errorY = 222;
}

SignInWindow::SignInWindow (const juce::String& login, const juce::String& errorText)
    : VeldmarkMessageWindow ("Log In", "Log In", "Log in with the e-mail and password of your Veldmark account.",
                             juce::Justification::centred)
{
    mMessageLabel.setBounds (50, 60, 510, 70);
    hideHelpPanel();

    // The caption is 230 - 110 = 120 wide, so it ends exactly where its field begins.
    addBodyLabel (mLoginCaption, "E-mail caption", "E-mail", mTextFont, juce::Justification::centredLeft,
                  { captionX, loginY, fieldX - captionX, rowHeight });
    addBodyLabel (mPasswordCaption, "Password caption", "Password", mTextFont, juce::Justification::centredLeft,
                  { captionX, passwordY, fieldX - captionX, rowHeight });
    addBodyLabel (mErrorLabel, "Error", errorText, mTextFont, juce::Justification::centred,
                  { 50, errorY, 510, rowHeight });
    mErrorLabel.setColour (juce::Label::textColourId, juce::Colours::darkred);

    for (auto* editor : { &mLoginEditor, &mPasswordEditor })
    {
        editor->setMultiLine (false);
        editor->setFont (mTextFont);
        editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::black);
        // This class overrides no listener method, so Return in a field is handled by the base
        // class.
        editor->addListener (this);
        mBody.addAndMakeVisible (*editor);
    }

    // False keeps this prefill from notifying the listener added above.
    mLoginEditor.setText (login, false);
    mLoginEditor.setBounds (fieldX, loginY, fieldWidth, rowHeight);
    mPasswordEditor.setBounds (fieldX, passwordY, fieldWidth, rowHeight);

    setTwoButtons ("Cancel", "Log In");
}

SignInWindow::~SignInWindow() = default;

void SignInWindow::grabInitialFocus()
{
    // A prefilled e-mail sends the user straight to the password.
    takeFocusIfShowing (mLoginEditor.isEmpty() ? mLoginEditor : mPasswordEditor);
}
