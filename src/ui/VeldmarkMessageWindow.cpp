/*
 * Fills the dialog frame's body with a title, a message and whatever parts the caller asks for.
 * The constructor places the two labels; the set and add methods then create buttons, toggle,
 * combo box, progress bar, editor or extra label, and a part not asked for stays null, which later
 * methods test. A click on an answer button ends the modal run with 0 for the single or left
 * button, 1 for the right and 2 for the middle.
 */
#include "ui/VeldmarkMessageWindow.h"

namespace
{
    constexpr int buttonY = 270;
    constexpr int buttonWidth = 100;
    constexpr int buttonHeight = 24;
    constexpr int toggleHeight = 24, toggleGap = 6;
    // Columns 125 apart hold buttons 100 wide, leaving gaps of 25. The middle one spans 255 to
    // 355, centred at 305 in a body 610 wide.
    constexpr int leftX = 130, middleX = 255, rightX = 380;
}

VeldmarkMessageWindow::VeldmarkMessageWindow (const juce::String& name, const juce::String& title,
                                              const juce::String& message, juce::Justification justification)
    : VeldmarkDialogWindow (name)
{
    mBody.removeAllChildren();
    mBody.setName (name);

    addBodyLabel (mTitleLabel, "Title", title, mTitleFont, juce::Justification::centred, { 0, 23, 610, 23 });
    addBodyLabel (mMessageLabel, "Label", message, mTextFont, justification, { 50, 60, 510, 180 });
    // At 1.0 the message's letters may not be squeezed narrower to make a long line fit.
    mMessageLabel.setMinimumHorizontalScale (1.0f);

    hideSocialButtons();
}

VeldmarkMessageWindow::~VeldmarkMessageWindow() = default;

void VeldmarkMessageWindow::setTitle (const juce::String& text)
{
    mTitleLabel.setText (text, juce::dontSendNotification);
}

void VeldmarkMessageWindow::setMessage (const juce::String& text)
{
    mMessageLabel.setText (text, juce::dontSendNotification);
}

// The title grows with the message and so stays centred over it. Call this after the text and
// buttons are set: it measures the current message and shifts only parts already in the body.
void VeldmarkMessageWindow::keepPathsWhole()
{
    keepPathsWholeIn (mMessageLabel, { &mTitleLabel, &mMessageLabel });
}

std::unique_ptr<juce::TextButton> VeldmarkMessageWindow::makeButton (const juce::String& text,
                                                                     juce::Rectangle<int> bounds)
{
    auto button = std::make_unique<juce::TextButton>();
    addBodyButton (*button, text, bounds);
    button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button->setWantsKeyboardFocus (true);
    // Does nothing while the window is still hidden. In one already showing, each new button takes
    // the keyboard in turn, so the last one made keeps it.
    takeFocusIfShowing (*button);
    return button;
}

// Combo box, text editor and extra label all use this place, so a window has room for one of them.
// At a width of 610 it runs from x 205 to 405.
juce::Rectangle<int> VeldmarkMessageWindow::centredPartBounds() const
{
    // Centred on the window's own width, the frame border included.
    return { getWidth() / 2 - 100, 210, 200, 20 };
}

void VeldmarkMessageWindow::setOneButton (const juce::String& text)
{
    mSingleButton = makeButton (text, { middleX, buttonY, buttonWidth, buttonHeight });
    mSingleButton->addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    // Escape and the close button thus give the same answer as Return, the only one there is.
    setCancellingButton (mSingleButton.get());
}

void VeldmarkMessageWindow::setTwoButtons (const juce::String& leftText, const juce::String& rightText)
{
    mLeftButton = makeButton (leftText, { leftX, buttonY, buttonWidth, buttonHeight });
    // The shortcut serves the buttons; the close button and an Escape typed in the editor reach
    // the same button through setCancellingButton.
    mLeftButton->addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    mRightButton = makeButton (rightText, { rightX, buttonY, buttonWidth, buttonHeight });
    mRightButton->addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    setCancellingButton (mLeftButton.get());
}

void VeldmarkMessageWindow::setThreeButtons (const juce::String& leftText, const juce::String& middleText,
                                             const juce::String& rightText)
{
    mLeftButton = makeButton (leftText, { leftX, buttonY, buttonWidth, buttonHeight });
    mLeftButton->addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    // The middle button has no shortcut; it is answered by clicking it or by giving it the
    // keyboard.
    mMiddleButton = makeButton (middleText, { middleX, buttonY, buttonWidth, buttonHeight });
    mRightButton = makeButton (rightText, { rightX, buttonY, buttonWidth, buttonHeight });
    mRightButton->addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    setCancellingButton (mLeftButton.get());
}

void VeldmarkMessageWindow::addDontShowAgainToggle()
{
    // Its top comes to 270 - 24 - 6 = 240, just where the message label ends (60 + 180).
    mDontShowAgainToggle = std::make_unique<juce::ToggleButton> ("Don't Show again");
    mDontShowAgainToggle->setName ("Don't Show again");
    // Clear of the button row below it (buttons start at buttonY).
    mDontShowAgainToggle->setBounds (50, buttonY - toggleHeight - toggleGap, 140, toggleHeight);
    // Replaces the width of 140 given above with the one the text needs.
    mDontShowAgainToggle->changeWidthToFitText();
    // The keyboard stays with the buttons: Return answers, it does not tick the toggle.
    mDontShowAgainToggle->setWantsKeyboardFocus (false);
    mBody.addAndMakeVisible (*mDontShowAgainToggle);
}

void VeldmarkMessageWindow::addComboBox (const juce::String& name, const juce::StringArray& items)
{
    mComboBox = std::make_unique<juce::ComboBox> (name);
    // Ids count from 1 because JUCE keeps 0 for "nothing selected", which is also how the box
    // starts.
    mComboBox->addItemList (items, 1);
    mComboBox->setBounds (centredPartBounds());
    mBody.addAndMakeVisible (*mComboBox);
}

void VeldmarkMessageWindow::addProgressBar (double& progress)
{
    // The bar keeps a reference and goes on reading it, so the caller's variable must outlive the
    // bar.
    mProgressBar = std::make_unique<juce::ProgressBar> (progress);
    mProgressBar->setBounds (160, 170, 290, 24);
    mBody.addAndMakeVisible (*mProgressBar);
}

void VeldmarkMessageWindow::addTextEditor (const juce::String& name, const juce::String& text)
{
    mTextEditor = std::make_unique<juce::TextEditor> (name);
    mTextEditor->setMultiLine (false);
    mTextEditor->setFont (mTextFont);
    mTextEditor->setText (text, false);
    mTextEditor->setColour (juce::TextEditor::outlineColourId, juce::Colours::black);
    mTextEditor->setBounds (centredPartBounds());
    // Brings Return and Escape typed in the editor to the two handlers at the end.
    mTextEditor->addListener (this);
    mBody.addAndMakeVisible (*mTextEditor);
    takeFocusIfShowing (*mTextEditor);
}

void VeldmarkMessageWindow::addLabel (const juce::String& name, const juce::String& text)
{
    mExtraLabel = std::make_unique<juce::Label>();
    addBodyLabel (*mExtraLabel, name, text, mTextFont, juce::Justification::centred, centredPartBounds());
}

bool VeldmarkMessageWindow::isDontShowAgainOn() const
{
    // A window without the toggle answers false.
    return mDontShowAgainToggle != nullptr && mDontShowAgainToggle->getToggleState();
}

void VeldmarkMessageWindow::grabInitialFocus()
{
    if (mTextEditor != nullptr && mTextEditor->isShowing())
    {
        mTextEditor->grabKeyboardFocus();
        // With the text selected, the first key typed replaces the suggestion.
        mTextEditor->selectAll();
        return;
    }

    // Otherwise the button that Return answers with, so that the window has the keyboard.
    for (auto* button : { mSingleButton.get(), mRightButton.get() })
    {
        if (button != nullptr && button->isShowing())
        {
            button->grabKeyboardFocus();
            return;
        }
    }
}

void VeldmarkMessageWindow::buttonClicked (juce::Button* button)
{
    if (button == mSingleButton.get())
    {
        // The single button hides the window itself before ending the modal run; the other answers
        // only end it and leave the hiding to the owner.
        setVisible (false);
        exitModalState (0);
    }
    else if (button == mLeftButton.get())
    {
        exitModalState (0);
    }
    else if (button == mRightButton.get())
    {
        exitModalState (1);
    }
    else if (button == mMiddleButton.get())
    {
        exitModalState (2);
    }
    else if (button != nullptr)
    {
        // The frame's own links open their pages and leave the window open.
        VeldmarkDialogWindow::buttonClicked (button);
    }
}

void VeldmarkMessageWindow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Return goes to the editor while it has the keyboard, so the right button is clicked from
    // here; without a right button nothing happens.
    if (mRightButton != nullptr)
        mRightButton->triggerClick();
}

void VeldmarkMessageWindow::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    answerCancel();
}
