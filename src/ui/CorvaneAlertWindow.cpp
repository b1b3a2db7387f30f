/*
 * Shows a draggable question or notice in a fixed 500 x 200 design multiplied by one scale factor.
 * The constructor creates the buttons for the requested layout and gives each the exit code it
 * stands for. A click arrives in buttonClicked, which ends the modal state with that code. Escape
 * and the close button take the same route, because answerCancel clicks the cancelling button
 * instead of ending the modal state itself. Showing the window records its screen area, and hiding
 * or destroying it hands that area on for repainting.
 */
#include "ui/CorvaneAlertWindow.h"

#include "ui/DialogScale.h"
#include "ui/PromptPictures.h"
#include "ui/UiResources.h"
#include "ui/WindowTraces.h"

#include <utility>

namespace
{
    // Larger than either side of the window, so the constrainer demands that the entire alert
    // stays on screen while dragged, not just a strip of it.
    constexpr int keepOnScreen = 65536;
    constexpr int buttonHeight = 24;
    constexpr float titleFontHeight = 20.0f;
}

CorvaneAlertWindow::CorvaneAlertWindow (const juce::String& title, const juce::String& message, int layout)
    : juce::TopLevelWindow (title, true),
      mLayout (layout)
{
    // Read first, because the setSize call below leads to resized, which places everything by this
    // factor.
    mScale = getDialogGuiScale();

    mMessageLabel.setText (message, juce::dontSendNotification);
    mMessageLabel.setFont (juce::Font (15.0f));
    mMessageLabel.setJustificationType (juce::Justification::centred);
    mMessageLabel.setEditable (false, false, false);
    mMessageLabel.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    mMessageLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (mMessageLabel);

    const auto returnKey = juce::KeyPress::returnKey;
    const auto escapeKey = juce::KeyPress::escapeKey;

    // The layout must be 0, 1 or 2, since any other value creates no button. The same three cases
    // stand in resized, so a new layout has to be added in both places and in getCancelCode.
    if (mLayout == 0)
    {
        mOkButton = makeButton ("Ok", "button_ok_png", "button_ok_pressed_png", 54, 1, { returnKey, escapeKey });
    }
    else if (mLayout == 1)
    {
        mYesButton = makeButton ("Yes", "btnyes_up_png", "btnyes_down_png", 54, 0, { returnKey });
        mNoButton = makeButton ("No", "btnno_up_png", "btnno_down_png", 54, 1, { escapeKey });
    }
    else if (mLayout == 2)
    {
        mYesButton = makeButton ("Yes", "btnyes_up_png", "btnyes_down_png", 54, 0, { returnKey });
        mYesForAllButton = makeButton ("Yes for all", "button_yes_for_all_png", "button_yes_for_all_pressed_png",
                                       112, 1, {});
        mNoButton = makeButton ("No", "btnno_up_png", "btnno_down_png", 54, 2, {});
        mCancelButton = makeButton ("Cancel", "button_cancel_png", "button_cancel_pressed_png", 112, 3,
                                    { escapeKey });
    }

    // Setting the size calls resized at once, so the label and buttons must already exist here. At
    // scale 1.5 the window becomes 750 x 300; fractions of a pixel are cut off.
    setSize ((int) ((float) baseWidth * mScale), (int) ((float) baseHeight * mScale));
    mConstrainer.setMinimumOnscreenAmounts (keepOnScreen, keepOnScreen, keepOnScreen, keepOnScreen);
}

CorvaneAlertWindow::~CorvaneAlertWindow()
{
    // Closed by going out of scope, still visible: the area is drawn again all the same.
    mFront.stop();
    forgetShownArea();
}

void CorvaneAlertWindow::visibilityChanged()
{
    if (isOnDesktop() && isVisible())
    {
        mShownArea = getScreenBounds();
        // The base class's handling is passed on as a callback, which leaves it to mFront when
        // that runs. On hiding, below, it is called directly and before mFront is stopped.
        mFront.shown ([this] { juce::TopLevelWindow::visibilityChanged(); });
        return;
    }

    juce::TopLevelWindow::visibilityChanged();
    mFront.stop();
    forgetShownArea();
}

void CorvaneAlertWindow::forgetShownArea()
{
    WindowTraces::repaintUnderClosing (*this, mShownArea);
}

std::unique_ptr<juce::ImageButton> CorvaneAlertWindow::makeButton (const juce::String& caption,
                                                                   const char* normalName, const char* pressedName,
                                                                   int width, int commandId,
                                                                   std::initializer_list<int> keys)
{
    auto button = std::make_unique<juce::ImageButton> (caption);
    // Position 0 is the back of the child order, so each new button goes behind the label and the
    // buttons made before it.
    addAndMakeVisible (*button, 0);
    PromptPictures::setButtonImages (*button, normalName, pressedName, width, buttonHeight, caption, true);
    // Without a command manager the id starts no command. The button merely carries it until
    // buttonClicked or answerCancel reads it back.
    button->setCommandToTrigger (nullptr, commandId, false);
    button->addListener (this);

    for (auto key : keys)
        button->addShortcut (juce::KeyPress (key));

    return button;
}

void CorvaneAlertWindow::mouseDown (const juce::MouseEvent& e)
{
    // Notes where the window was gripped; mouseDrag moves it relative to that point, so this has
    // to come first.
    mDragger.startDraggingComponent (this, e);
}

void CorvaneAlertWindow::mouseDrag (const juce::MouseEvent& e)
{
    mDragger.dragComponent (this, e, &mConstrainer);
}

void CorvaneAlertWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    // The picture area is wider than the window; what lies beyond is clipped.
    PromptPictures::drawBackground (g, { 0, 0, (int) (700.0f * mScale), (int) (300.0f * mScale) });

    // The title says what is asked, as the program's other windows do.
    g.setColour (juce::Colours::black);
    g.setFont (UiResources::getFont (UiResources::boldTypeface, titleFontHeight * mScale));
    // One line only: a long title is squeezed to at most 80% of its width and then shortened with
    // an ellipsis.
    g.drawFittedText (getName(), scaled (20), scaled (8), scaled (460), scaled (28), juce::Justification::centred, 1, 0.8f);
}

void CorvaneAlertWindow::resized()
{
    // Positions here are in unscaled design units. The label ends at 38 + 104 = 142, just above
    // the button row at 150.
    setLabelBoundsScaled (&mMessageLabel, 20, 38, 460, 104, 20);

    if (mLayout == 0)
    {
        setBoundsScaled (mOkButton.get(), 220, 150, 54, 24);
    }
    else if (mLayout == 1)
    {
        // "No" stands to the left of "Yes" here, while layout 2 starts with "Yes". Exit codes come
        // from makeButton and don't depend on these positions.
        setBoundsScaled (mNoButton.get(), 120, 150, 54, 24);
        setBoundsScaled (mYesButton.get(), 350, 150, 54, 24);
    }
    else if (mLayout == 2)
    {
        setBoundsScaled (mYesButton.get(), 38, 150, 54, 24);
        setBoundsScaled (mYesForAllButton.get(), 158, 150, 112, 24);
        setBoundsScaled (mNoButton.get(), 330, 150, 54, 24);
        setBoundsScaled (mCancelButton.get(), 386, 150, 112, 24);
    }
}

void CorvaneAlertWindow::answerCancel()
{
    // Buttons that the layout lacks are null and skipped. In layout 2 "No" carries 2 and is passed
    // over, and "Cancel" matches with 3.
    for (auto* button : { mOkButton.get(), mNoButton.get(), mCancelButton.get() })
    {
        if (button != nullptr && button->getCommandID() == getCancelCode())
        {
            // The click is posted as a message, so the modal state ends only after this method has
            // returned.
            button->triggerClick();
            return;
        }
    }
}

bool CorvaneAlertWindow::keyPressed (const juce::KeyPress& key)
{
    if (! key.isKeyCode (juce::KeyPress::escapeKey))
        return juce::TopLevelWindow::keyPressed (key);

    answerCancel();
    // Escape counts as handled whether or not a button was found, so it goes no further.
    return true;
}

void CorvaneAlertWindow::userTriedToCloseWindow()
{
    answerCancel();
}

void CorvaneAlertWindow::buttonClicked (juce::Button* button)
{
    // makeButton adds each button directly to the alert, so the parent is the modal window itself.
    // "Yes" ends it with 0, so callers must not read 0 as a refusal.
    if (auto* parent = button->getParentComponent())
        parent->exitModalState (button->getCommandID());
}
