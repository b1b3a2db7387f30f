/*
 * Asks for the store account's e-mail and password in a modal window that ends with 1 for an
 * accepted login and 0 for Cancel. Return and Escape in the text fields click the Login and Cancel
 * buttons, so all input meets in buttonClicked. There the e-mail is first held against the account
 * already known, then both are checked with the service, and an accepted pair is stored before the
 * window closes. A refusal writes the error line and leaves the window open for another try.
 */
#include "screens/store/VendoryLoginWindow.h"

#include "app/ShellWindows.h"
#include "device/MainTraitement.h"
#include "ui/UiResources.h"
#include "web/ConnectThread.h"
#include "web/StoreSession.h"
#include "web/WebAddresses.h"

namespace
{
    const juce::Colour buttonColour (0xff411385);
    constexpr int contentWidth = VeldmarkDialogWindow::contentWidth;

    void styleButton (juce::TextButton& button)
    {
        button.setColour (juce::TextButton::buttonColourId, buttonColour);
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    }

    // Empty when no account is known yet. It is read afresh on each call, once to fill the field
    // and again at each login attempt.
    juce::String knownLogin()
    {
        return getStoreAccountTexts().login;
    }
}

VendoryLoginWindow::VendoryLoginWindow()
    : VeldmarkDialogWindow ("Welcome To La Vendory")
{
    addBodyLabel (mTitleLabel, "Title", "Welcome To La Vendory", mTitleFont, juce::Justification::centred,
                  { 0, 20, contentWidth, 25 });
    addBodyLabel (mDescriptionLabel, "Description", "Please enter your e-mail and password to access the vendory",
                  mTextFont, juce::Justification::topLeft, { 60, 72, contentWidth - 120, 160 });
    // At 1.0 the label may not squeeze its letters to fit, so a long description wraps instead.
    mDescriptionLabel.setMinimumHorizontalScale (1.0f);
    addBodyLabel (mLoginLabel, "Login Label", "E-mail", mTextFont, juce::Justification::topLeft, { 60, 117, contentWidth - 10, 80 });
    addBodyLabel (mPasswordLabel, "Password Label", "Password", mTextFont, juce::Justification::topLeft,
                  { 60, 147, contentWidth - 10, 80 });
    addBodyLabel (mErrorLabel, "Error label", {}, mTextFont, juce::Justification::topLeft, { 150, 175, 180, 50 });
    mErrorLabel.setColour (juce::Label::textColourId, juce::Colours::red);
    mErrorLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);

    for (auto* editor : { &mLoginEditor, &mPasswordEditor })
    {
        editor->setMultiLine (false);
        editor->setFont (mTextFont);
        editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::black);
        editor->setSelectAllWhenFocused (true);
        editor->addListener (this);
        mBody.addAndMakeVisible (*editor);
    }

    mLoginEditor.setBounds (150, 115, 220, 24);
    mPasswordEditor.setBounds (150, 145, 220, 24);

    if (const auto login = knownLogin(); login.isNotEmpty())
    {
        // A known e-mail is filled in without a change message and then locked. It also refuses
        // keyboard focus, so typing goes to the password.
        mLoginEditor.setText (login, false);
        mLoginEditor.setReadOnly (true);
        mLoginEditor.setWantsKeyboardFocus (false);
    }

    mHelpButton.setImages (mHelpPicture, mHelpPicture, mHelpPicture);
    mHelpButton.setWantsKeyboardFocus (false);
    mHelpButton.setTooltip ("You need to be logged in and have an active connection to access the Veldmark Vendory. "
                            "You will be able to test and choose the cabinets you like for your Corvane device.");
    mHelpButton.setBounds (500, 115, mHelpPicture.getWidth(), mHelpPicture.getHeight());
    mBody.addAndMakeVisible (mHelpButton);

    mForgotButton.setButtonText ("I forgot my password");
    mForgotButton.setName ("I forgot my password");
    mForgotButton.setURL (juce::URL (gStoreBaseUrl + "index.php?controller=VkPassword"));
    mForgotButton.setColour (juce::HyperlinkButton::textColourId, juce::Colours::black);
    const juce::Font linkFont (juce::Font (UiResources::getTypeface ("futura_std_medium_0")).withHeight (18.0f)
                                   .withStyle (juce::Font::underlined));
    mForgotButton.setFont (linkFont, false, juce::Justification::topLeft);
    // A little taller than the font, so the underline and descenders are not cut off.
    mForgotButton.setBounds (60, 205, linkFont.getStringWidth (mForgotButton.getButtonText()) + 6, 22);
    mBody.addAndMakeVisible (mForgotButton);

    addBodyButton (mCancelButton, "Cancel", { 130, 270, 100, 24 });
    addBodyButton (mLoginButton, "Login", { 380, 270, 100, 24 });
    styleButton (mCancelButton);
    styleButton (mLoginButton);
    // The editors report Return through their listener; the shortcut covers the key while the
    // focus is elsewhere in the window.
    mLoginButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    setCancellingButton (&mCancelButton);
}

VendoryLoginWindow::~VendoryLoginWindow()
{
    mLoginEditor.removeListener (this);
    mPasswordEditor.removeListener (this);
}

void VendoryLoginWindow::grabInitialFocus()
{
    // With the e-mail locked, the password is the only field left to fill in, so it gets the
    // focus.
    takeFocusIfShowing (mLoginEditor.isReadOnly() ? mPasswordEditor : mLoginEditor);
}

void VendoryLoginWindow::setErrorText (const juce::String& text)
{
    mErrorLabel.setText (text, juce::dontSendNotification);
}

juce::String VendoryLoginWindow::getPasswordText() const
{
    return mPasswordEditor.getText();
}

void VendoryLoginWindow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // triggerClick posts the click instead of running it here, so the key event has finished
    // before buttonClicked can close the window.
    mLoginButton.triggerClick();
}

void VendoryLoginWindow::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    mCancelButton.triggerClick();
}

void VendoryLoginWindow::buttonClicked (juce::Button* button)
{
    if (button == &mCancelButton)
    {
        exitModalState (0);
        return;
    }

    // Buttons that this window does not know are left to the base class.
    if (button != &mLoginButton)
    {
        VeldmarkDialogWindow::buttonClicked (button);
        return;
    }

    // Spaces around the e-mail are dropped, but the password is taken exactly as typed, since a
    // space may be part of it.
    const auto login = mLoginEditor.getText().trim();
    const auto password = mPasswordEditor.getText();
    auto* controller = MainTraitement::getInstance();
    const auto known = knownLogin();

    // Only the known account may log in here; a different e-mail is not even sent. A user
    // with no account yet is checked with the service like User > Log In.
    if (controller == nullptr || login.isEmpty() || (known.isNotEmpty() && login != known))
    {
        // A missing controller and an empty e-mail end in this message too. The comparison with
        // the known e-mail respects upper and lower case.
        setErrorText ("Wrong login or password!");
        return;
    }

    // The window stays open and answering while the service is asked; a user who gives
    // up waiting may press Log In again.
    const auto answer = ShellWindows::checkStoreLogin (login, password, this);

    // Must come before the next test, which would take a cancelled check for a refusal and show
    // the error.
    if (answer == ShellWindows::storeLoginCheckCancelled)
        return;

    if (answer != ConnectThread::accepted)
    {
        setErrorText ("Wrong login or password!");
        return;
    }

    // Stored before the modal state ends, so that whoever receives result 1 finds the login
    // already in place.
    controller->storeAcceptedLogin (login, password);
    exitModalState (1);
}
