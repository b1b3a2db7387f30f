/*
 * Runs a modal prompt that proposes a free name, judges every edit and ends with an exit code. The
 * constructor builds the controls, sizes the window and fills in the proposal; from then on
 * textEditorTextChanged sets the message and the Yes buttons. Clicks, Escape and the close button
 * all end in buttonClicked, which writes an accepted name through mResult before it leaves the
 * modal state. That member is a reference, so the owner's string must outlive the window.
 */
#include "ui/RenameDialogComponent.h"

#include "ui/DialogScale.h"
#include "files/NameRules.h"
#include "ui/PromptPictures.h"
#include "ui/RenameWindow.h"

namespace
{
    // The font height set here is provisional: resized() replaces it with 20 times the scale.
    void setUpMessageLabel (juce::Label& label)
    {
        label.setFont (juce::Font (15.0f));
        label.setJustificationType (juce::Justification::centred);
        label.setEditable (false, false, false);
        label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    }

    // From this maximum length on, the editor takes the full 450 units of width instead of 150.
    constexpr int wideEditorMinLength = 16;
}

RenameDialogComponent::RenameDialogComponent (const juce::String& clashingName, juce::String& result,
                                              const juce::StringArray& existingNames, int maxLength,
                                              bool fourButtons)
    : juce::TopLevelWindow ("Update Window", true),
      mMaxLength (maxLength),
      mOriginalName (clashingName),
      mResult (result),
      mExistingNames (existingNames),
      mFourButtons (fourButtons)
{
    setUpMessageLabel (mMessageLabel);
    addAndMakeVisible (mMessageLabel);

    mNameEditor.setMultiLine (false);
    mNameEditor.setReturnKeyStartsNewLine (false);
    mNameEditor.setReadOnly (false);
    mNameEditor.setScrollbarsShown (false);
    mNameEditor.setCaretVisible (true);
    mNameEditor.setPopupMenuEnabled (true);
    addAndMakeVisible (mNameEditor);

    // Both pointers stay null in two-button mode, so code that uses them tests the mode or the
    // pointer first.
    if (mFourButtons)
    {
        mYesForAllButton = std::make_unique<juce::ImageButton> ("new button");
        mNoForAllButton = std::make_unique<juce::ImageButton> ("new button");
    }

    for (auto* button : { &mYesButton, mYesForAllButton.get(), &mNoButton, mNoForAllButton.get() })
    {
        if (button != nullptr)
        {
            addAndMakeVisible (*button);
            button->addListener (this);
        }
    }

    mConfirmLabel.setText (RenameWindow::confirmText, juce::dontSendNotification);
    setUpMessageLabel (mConfirmLabel);
    addAndMakeVisible (mConfirmLabel);

    mMessageLabel.setText ("To proceed, the file \"" + clashingName + "\" needs to be renamed.",
                           juce::dontSendNotification);

    mNameEditor.addListener (this);
    PromptPictures::setButtonImages (mYesButton, "btnyes_up_png", "btnyes_down_png", 54, 24, "Yes", false);
    PromptPictures::setButtonImages (mNoButton, "btnno_up_png", "btnno_down_png", 54, 24, "No", false);

    if (mFourButtons)
    {
        PromptPictures::setButtonImages (*mYesForAllButton, "button_yes_for_all_png",
                                         "button_yes_for_all_pressed_png", 109, 24, "Yes for all", false);
        PromptPictures::setButtonImages (*mNoForAllButton, "button_no_for_all_png",
                                         "button_no_for_all_pressed_png", 109, 24, "No for all", false);
    }

    // The scale has to be set before setSize, which calls resized() and lays out the children with
    // it. At 1.5 the window becomes 750 by 330.
    mScale = getDialogGuiScale();
    setSize ((int) ((float) baseWidth * mScale), (int) ((float) baseHeight * mScale));

    mNameEditor.setInputRestrictions (mMaxLength, NameRules::allowedCharacters);
    // Passing false sends no change message, so the proposal is not judged by
    // textEditorTextChanged. The confirm text set above and the enabled Yes button stand until the
    // first edit.
    mNameEditor.setText (makeUniqueName (clashingName), false);
    mYesButton.setEnabled (true);
}

RenameDialogComponent::~RenameDialogComponent()
{
    mNameEditor.removeListener (this);
}

void RenameDialogComponent::visibilityChanged()
{
    if (isOnDesktop() && isVisible())
    {
        // The lambda names the base class explicitly, so running it cannot re-enter this override.
        mFront.shown ([this] { juce::TopLevelWindow::visibilityChanged(); });
        return;
    }

    juce::TopLevelWindow::visibilityChanged();
    mFront.stop();
}

juce::String RenameDialogComponent::makeUniqueName (const juce::String& name) const
{
    return NameRules::makeUniqueName (name, mMaxLength, mExistingNames);
}

juce::String RenameDialogComponent::filterName (const juce::String& name)
{
    return NameRules::filterName (name);
}

void RenameDialogComponent::paint (juce::Graphics& g)
{
    // Repeats the truncating sum given to setSize, so that the border falls on the window's edge.
    const juce::Rectangle<int> area (0, 0, (int) ((float) baseWidth * mScale), (int) ((float) baseHeight * mScale));
    PromptPictures::drawFrame (g, area);
}

void RenameDialogComponent::resized()
{
    setLabelBoundsScaled (&mMessageLabel, 25, 10, 450, 68, 20);

    if (mMaxLength >= wideEditorMinLength)
        setTextEditorBoundsScaled (&mNameEditor, 25, 84, 450, 28, 20);
    else
        setTextEditorBoundsScaled (&mNameEditor, 175, 84, 150, 28, 20);

    // The left indent becomes 0 while the top indent is kept as it is.
    mNameEditor.setIndents (0, mNameEditor.getTopIndent());
    setLabelBoundsScaled (&mConfirmLabel, 32, 116, 450, 48, 20);

    if (mFourButtons)
    {
        setBoundsScaled (&mNoButton, 25, 170, 54, 24);
        setBoundsScaled (mNoForAllButton.get(), 120, 170, 109, 24);
        setBoundsScaled (&mYesButton, 275, 170, 54, 24);
        setBoundsScaled (mYesForAllButton.get(), 370, 170, 109, 24);
    }
    else
    {
        setBoundsScaled (&mNoButton, 110, 170, 54, 24);
        setBoundsScaled (&mYesButton, 336, 170, 54, 24);
    }
}

void RenameDialogComponent::answerCancel()
{
    // Clicking the button, rather than exiting here, keeps the exit codes in buttonClicked: 3 with
    // four buttons, 0 with two, as in getCancelCode. The click is posted, so the window closes a
    // little later.
    auto* button = mFourButtons ? mNoForAllButton.get() : &mNoButton;

    if (button != nullptr)
        button->triggerClick();
}

bool RenameDialogComponent::keyPressed (const juce::KeyPress& key)
{
    if (! key.isKeyCode (juce::KeyPress::escapeKey))
        return juce::TopLevelWindow::keyPressed (key);

    answerCancel();
    return true;
}

void RenameDialogComponent::buttonClicked (juce::Button* button)
{
    const auto isYes = button == &mYesButton;
    // With two buttons mYesForAllButton holds null, and without the first test a null button would
    // count as a match.
    const auto isYesForAll = button != nullptr && button == mYesForAllButton.get();

    if (isYes || isYesForAll)
    {
        // The check runs again: a name must never become an unusable file name.
        const auto text = mNameEditor.getText();

        if (! NameRules::isUsableFileName (text) || NameRules::isNameInUse (text, mExistingNames))
            return;

        mResult = text;

        // Code 0 means Yes with four buttons but No with two, so the owner must read the code by
        // the mode it asked for.
        if (mFourButtons)
            exitModalState (isYes ? 0 : 1);
        else
            exitModalState (1);
    }
    else if (button == &mNoButton)
    {
        exitModalState (mFourButtons ? 2 : 0);
    }
    else if (button != nullptr && button == mNoForAllButton.get())
    {
        exitModalState (3);
    }
}

void RenameDialogComponent::textEditorTextChanged (juce::TextEditor&)
{
    const auto text = mNameEditor.getText();
    auto acceptable = NameRules::isUsableFileName (text);

    mConfirmLabel.setText (acceptable ? RenameWindow::confirmText : RenameWindow::invalidText,
                           juce::dontSendNotification);

    // A usable name can still be taken. This second test replaces the confirm text and blocks both
    // Yes buttons through the shared flag.
    if (acceptable && NameRules::isNameInUse (text, mExistingNames))
    {
        mConfirmLabel.setText (RenameWindow::inUseText, juce::dontSendNotification);
        acceptable = false;
    }

    mYesButton.setEnabled (acceptable);

    if (mYesForAllButton != nullptr)
        mYesForAllButton->setEnabled (acceptable);
}
