#pragma once

#include "ui/VeldmarkMessageWindow.h"

/** Asks for the store account's e-mail and password. "Cancel" exits 0,
    "Log In" (or Return in a field) exits 1; the owner reads the fields. */
class SignInWindow : public VeldmarkMessageWindow
{
public:
    /** The e-mail field starts with the login given; the error line is shown when not empty. */
    SignInWindow (const juce::String& login, const juce::String& errorText);
    ~SignInWindow() override;

    juce::String getLogin() const       { return mLoginEditor.getText().trim(); }
    juce::String getPassword() const    { return mPasswordEditor.getText(); }

    void grabInitialFocus() override;

    juce::TextEditor mLoginEditor { "E-mail" };
    juce::TextEditor mPasswordEditor { "Password", (juce::juce_wchar) 0x2022 };
    juce::Label mLoginCaption, mPasswordCaption, mErrorLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SignInWindow)
};
