#pragma once

#include "ui/CorvaneDrawableButton.h"
#include "ui/VeldmarkDialogWindow.h"

/** The store's log-in: the known account's e-mail (read-only when there is one) and its
    password. "Login" checks the account with the server; exit 1 once logged in, 0 on "Cancel". */
class VendoryLoginWindow : public VeldmarkDialogWindow
{
public:
    VendoryLoginWindow();
    ~VendoryLoginWindow() override;

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void grabInitialFocus() override;

    void setErrorText (const juce::String& text);
    juce::String getPasswordText() const;

    juce::Label mTitleLabel, mDescriptionLabel, mLoginLabel, mPasswordLabel, mErrorLabel;
    juce::TextEditor mLoginEditor { "Login Text Editor" };
    juce::TextEditor mPasswordEditor { "Password Text Editor", (juce::juce_wchar) 0x25cf };
    CorvaneDrawableButton mHelpButton { "Help Button" };
    juce::HyperlinkButton mForgotButton;
    juce::TextButton mCancelButton { "Cancel" }, mLoginButton { "Login" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VendoryLoginWindow)
};
