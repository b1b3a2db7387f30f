/*
 * Builds the frame the dialog windows share and runs it from showing to closing. The constructor
 * loads pictures and fonts, then lays out banner, body and help strip inside one content
 * component. showCentred records where the window belongs and makes it visible; visibilityChanged
 * then hands over to mFront, whose callbacks set the focus and restore the recorded place. Escape
 * and the close button both end in answerCancel, which clicks a button, so the result is decided
 * in one place, the subclass's buttonClicked. Two free functions set the mouse cursor over a whole
 * component tree.
 */
#include "ui/VeldmarkDialogWindow.h"

#include "device/ProgramVersion.h"
#include "ui/BrowserLauncher.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/EmbeddedArt.h"
#include "ui/PathText.h"
#include "ui/UiResources.h"
#include "ui/WindowTraces.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace
{
    const juce::Colour frameColour (65, 19, 133);
    const juce::Colour helpStripColour (0xff2b2b33);
    // The layout does not use these heights and sizes: they are only passed to getImageOr, and
    // buildFrame measures the pictures that come back.
    constexpr int topHeight = 95;
    constexpr int bottomHeight = 48;
    constexpr int socialSize = 32;
    constexpr int whitePixelSize = 1000;
    /** Kept free between a widened window and the screen's edges. */
    constexpr int widenedScreenMargin = 24;
}

// The position is kept in a function static shared by all windows, so the calls have to come from
// one thread. Nine names give nine calls that return true; the tenth finds next at 9 and returns
// false.
bool VeldmarkDialogWindow::prepareNextPicture()
{
    // These have to be the names the constructor asks for, or a picture is kept that no frame
    // shows.
    static constexpr const char* pictures[] = { "whitepixel_png", "activation_top_png", "activation_bottom_png",
                                                "logo_veldmark_gauche_png", "help3_png", "facebook_png",
                                                "twitter_png", "soundcloud_png", "youtube_png" };
    static size_t next = 0;

    if (next >= std::size (pictures))
        return false;

    UiResources::keepImage (pictures[next++]);
    return true;
}

// The last base argument puts the window on the desktop at once, but it stays invisible until
// showCentred.
VeldmarkDialogWindow::VeldmarkDialogWindow (const juce::String& name)
    : juce::ResizableWindow (name, juce::Colours::white.withAlpha ((juce::uint8) 0), true)
{
    mHelpPicture = EmbeddedArt::getImageOr ("help3_png", 24, 24, frameColour, "?");
    // The frame's own labels use mHelpFont and a smaller mTextFont; the other fonts are there for
    // the bodies of subclasses.
    mTitleFont = EmbeddedArt::getFont ("futura_std_medium_1", 23.0f);
    mTextFont = EmbeddedArt::getFont ("futura_std_medium_0", 18.0f);
    mSmallFont = EmbeddedArt::getFont ("futura_std_medium_0", 15.0f);
    mHelpFont = EmbeddedArt::getFont ("futura_std_medium_2", 18.0f);

    // The pictures come before buildFrame, which takes its positions and sizes from them.
    mTopImage = EmbeddedArt::getImageOr ("activation_top_png", contentWidth, topHeight, frameColour);
    mBottomImage = EmbeddedArt::getImageOr ("activation_bottom_png", contentWidth, bottomHeight, helpStripColour);
    mLogoImage = EmbeddedArt::getImageOr ("logo_veldmark_gauche_png", 300, 80, frameColour, "VELDMARK");
    mFacebookImage = EmbeddedArt::getImageOr ("facebook_png", socialSize, socialSize, juce::Colour (0xff3b5998), "f");
    mTwitterImage = EmbeddedArt::getImageOr ("twitter_png", socialSize, socialSize, juce::Colour (0xff1da1f2), "t");
    mSoundCloudImage = EmbeddedArt::getImageOr ("soundcloud_png", socialSize, socialSize, juce::Colour (0xffff7700), "s");
    mYouTubeImage = EmbeddedArt::getImageOr ("youtube_png", socialSize, socialSize, juce::Colour (0xffcc0000), "y");
    mWhitePixelImage = EmbeddedArt::getImageOr ("whitepixel_png", whitePixelSize, whitePixelSize, juce::Colours::white);

    buildFrame();

    setResizable (false, false);
    // Non-owned because mContent is a member. The true fits the window to the content, which
    // therefore needs its size from buildFrame first.
    setContentNonOwned (&mContent, true);
    setDropShadowEnabled (false);

    // The colours go into the look and feel this window uses, so other text buttons drawn with it
    // and without colours of their own take them too.
    auto& lookAndFeel = getLookAndFeel();
    lookAndFeel.setColour (juce::TextButton::buttonColourId, frameColour);
    lookAndFeel.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    lookAndFeel.setColour (juce::TextButton::textColourOffId, juce::Colours::white);

    // Keys still arrive at keyPressed: JUCE passes a key that the focused child leaves unused up
    // through its parents.
    setWantsKeyboardFocus (false);
}

VeldmarkDialogWindow::~VeldmarkDialogWindow()
{
    // Stopped first, since its callbacks call into this window.
    mFront.stop();
    forgetShownArea();
    mTopPicture.removeMouseListener (this);
    // mContent is destroyed before the base class is, so it is taken out of the window while both
    // still exist.
    clearContentComponent();
}

void VeldmarkDialogWindow::buildFrame()
{
    mContent.setSize (mTopImage.getWidth(), contentHeight);

    mContent.addAndMakeVisible (mTopPicture);
    mTopPicture.setImage (mTopImage);
    mTopPicture.setBounds (0, 0, mTopImage.getWidth(), mTopImage.getHeight());
    // Pressing and dragging on the banner moves the window.
    mTopPicture.addMouseListener (this, false);

    mContent.addAndMakeVisible (mBottomPicture);
    mBottomPicture.setImage (mBottomImage);
    mBottomPicture.setBounds (0, contentHeight - mBottomImage.getHeight(), mBottomImage.getWidth(),
                              mBottomImage.getHeight());

    // The body gets what the banner and strip leave: with pictures 95 and 48 high, 453 - 95 - 48 =
    // 310, starting at y 95.
    const auto bodyHeight = contentHeight - mTopImage.getHeight() - mBottomImage.getHeight();
    // The piece is cut at the place the body will cover, so the white picture must reach at least
    // that far right and down: 610 across and 405 down with the heights above. Stretching keeps
    // the body filled when widenFrame enlarges it.
    mBody.setImage (mWhitePixelImage.getClippedImage ({ 0, mTopImage.getHeight(), mTopImage.getWidth(), bodyHeight }));
    mBody.setImagePlacement (juce::RectanglePlacement::stretchToFit);
    mContent.addAndMakeVisible (mBody);
    mBody.setBounds (0, mTopImage.getHeight(), mTopImage.getWidth(), bodyHeight);

    setUpImageButton (mLogoButton, mLogoImage, 10, 10);
    // The four buttons stand 40 apart; at 32 wide that leaves gaps of 8, and the last ends at 602
    // of 610.
    setUpImageButton (mFacebookButton, mFacebookImage, 450, 30);
    setUpImageButton (mTwitterButton, mTwitterImage, 490, 30);
    setUpImageButton (mSoundCloudButton, mSoundCloudImage, 530, 30);
    setUpImageButton (mYouTubeButton, mYouTubeImage, 570, 30);

    mNeedHelpLabel.setName ("Need Help");
    mNeedHelpLabel.setText ("Need Help?", juce::dontSendNotification);
    mNeedHelpLabel.setFont (mHelpFont);
    mNeedHelpLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    mNeedHelpLabel.setEditable (false, false, false);
    mNeedHelpLabel.setMinimumHorizontalScale (0.5f);
    mNeedHelpLabel.setBounds (30, 12, 80, 20);
    mBottomPicture.addAndMakeVisible (mNeedHelpLabel);

    mKnowledgeBaseButton.setBounds (130, 12, 260, 24);
    mKnowledgeBaseButton.addListener (this);
    mKnowledgeBaseButton.setWantsKeyboardFocus (false);
    mBottomPicture.addAndMakeVisible (mKnowledgeBaseButton);

    mSupportTicketButton.setBounds (410, 12, 180, 24);
    mSupportTicketButton.addListener (this);
    mSupportTicketButton.setWantsKeyboardFocus (false);
    mBottomPicture.addAndMakeVisible (mSupportTicketButton);

    mVersionLabel.setName ("mVersionLabel");
    mVersionLabel.setText ("v." + gProgramVersionText, juce::dontSendNotification);
    mVersionLabel.setFont (mTextFont.withHeight (12.0f));
    mVersionLabel.setJustificationType (juce::Justification::topLeft);
    mVersionLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    mVersionLabel.setEditable (false, false, false);
    mVersionLabel.setBounds (42, 31, 50, 15);
    mBottomPicture.addAndMakeVisible (mVersionLabel);
}

// Only ever widens: zero or a negative extra changes nothing. Heights stay as they are, and so do
// the buttons and labels on the banner and strip.
void VeldmarkDialogWindow::widenFrame (int extra)
{
    if (extra <= 0)
        return;

    // The banner and the strip are stretched: their pictures are plain across.
    const int width = mContent.getWidth() + extra;
    // The default placement keeps a picture's proportions and would leave bare ends on the widened
    // banner and strip.
    mTopPicture.setImagePlacement (juce::RectanglePlacement::stretchToFit);
    mBottomPicture.setImagePlacement (juce::RectanglePlacement::stretchToFit);
    mTopPicture.setSize (width, mTopPicture.getHeight());
    mBottomPicture.setSize (width, mBottomPicture.getHeight());
    mBody.setSize (width, mBody.getHeight());
    // Resizing the content carries the window along, because setContentNonOwned was told to fit
    // the window to it.
    mContent.setSize (width, mContent.getHeight());
}

// Works out how many pixels the longest unbreakable piece lacks, widens the frame by that much and
// then rearranges the body. Parts added to the body afterwards are not shifted.
void VeldmarkDialogWindow::keepPathsWholeIn (juce::Label& message, std::initializer_list<juce::Label*> widened)
{
    CorvaneLookAndFeel::setPathsKeptWhole (message, true);

    const auto& text = message.getText();
    // Measured in the smallest allowed font, so the window grows only for what shrinking the text
    // cannot solve. With 500 pixels of room and a widest piece of 560.4, the piece rounds up to
    // 561 and extra is 61.
    const auto smallest = message.getFont().withHeight (PathText::minimumFontHeight);
    const auto room = message.getBorderSize().subtractedFrom (message.getLocalBounds()).getWidth();
    auto extra = (int) std::ceil (PathText::widestPiece (text, smallest)) - room;

    if (extra <= 0)
        return;

    // As wide as the screen lets it be; past that the font gets smaller still.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        extra = juce::jmin (extra, display->userArea.getWidth() - 2 * widenedScreenMargin - getWidth());

    // Tested again because the screen limit can be zero or negative: a 640 pixel wide area and a
    // 610 wide window give 640 - 48 - 610 = -18.
    if (extra <= 0)
        return;

    widenFrame (extra);

    for (auto* child : mBody.getChildren())
    {
        // A listed label keeps its left edge and takes the whole extra; the others move by half of
        // it. An extra of 61 makes a 510 wide label 571 wide and moves a button 30 to the right.
        if (std::find (widened.begin(), widened.end(), child) != widened.end())
            child->setSize (child->getWidth() + extra, child->getHeight());
        else
            child->setTopLeftPosition (child->getX() + extra / 2, child->getY());
    }
}

void VeldmarkDialogWindow::setUpImageButton (juce::ImageButton& button, const juce::Image& image, int x, int y)
{
    // Normal, hover and pressed states share one untinted picture, so the pointing-hand cursor is
    // what shows that it can be clicked.
    button.setImages (false, false, true,
                      image, 1.0f, juce::Colours::transparentBlack,
                      image, 1.0f, juce::Colours::transparentBlack,
                      image, 1.0f, juce::Colours::transparentBlack);
    button.setBounds (x, y, image.getWidth(), image.getHeight());
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button.addListener (this);
    // The frame's links never hold the keyboard: a Return meant for the window's answer
    // would open a web page.
    button.setWantsKeyboardFocus (false);
    mTopPicture.addAndMakeVisible (button);
}

// The component is remembered through a safe pointer, which turns null if it is deleted while the
// window is open; returnFocusToOwner then does nothing.
void VeldmarkDialogWindow::showCentred (juce::Component* component)
{
    mCentredOn = component;
    centreAroundComponent (component, getWidth(), getHeight());
    // Recorded before setVisible, which leads through visibilityChanged to mFront and so to
    // keepCentredPlace, the reader of these bounds.
    mCentredBounds = getBounds();
    setVisible (true);
}

void VeldmarkDialogWindow::returnFocusToOwner()
{
    if (mCentredOn == nullptr || ! mCentredOn->isShowing())
        return;

    // Only keys the program has: a window closed without the user (a wait that ended, an offer
    // whose unit went) leaves them where the user is.
    if (auto* top = mCentredOn->getTopLevelComponent(); top != nullptr && top != this && WindowFront::mayTakeKeys (*top))
        top->toFront (true);
}

// Besides the owner's call, mFront's callback runs this too, so an override must tolerate being
// run more than once.
void VeldmarkDialogWindow::grabInitialFocus()
{
}

void VeldmarkDialogWindow::hideSocialButtons()
{
    for (auto* button : { &mFacebookButton, &mTwitterButton, &mSoundCloudButton, &mYouTubeButton })
        button->setVisible (false);
}

void VeldmarkDialogWindow::hideHelpPanel()
{
    mNeedHelpLabel.setVisible (false);
    mVersionLabel.setVisible (false);
    mSupportTicketButton.setVisible (false);
    mKnowledgeBaseButton.setVisible (false);
}

// Buttons are told apart by address. One that is not part of the frame leaves page null and
// nothing happens, so subclasses can pass on whatever they do not know.
void VeldmarkDialogWindow::buttonClicked (juce::Button* button)
{
    const char* page = nullptr;

    if (button == &mSupportTicketButton)        page = supportTicketUrl;
    else if (button == &mKnowledgeBaseButton)   page = knowledgeBaseUrl;
    else if (button == &mLogoButton)            page = webSiteUrl;
    else if (button == &mFacebookButton)        page = facebookUrl;
    else if (button == &mTwitterButton)         page = twitterUrl;
    else if (button == &mSoundCloudButton)      page = soundCloudUrl;
    else if (button == &mYouTubeButton)         page = youTubeUrl;

    // A page that cannot be opened leaves the dialog as it is.
    if (page != nullptr)
        BrowserLauncher::openPage (juce::URL (page));
}

void VeldmarkDialogWindow::setCancellingButton (juce::Button* button)
{
    // Held by a safe pointer: once the button is deleted or replaced, the window has no cancelling
    // answer until another is set.
    mCancellingButton = button;
}

juce::Button* VeldmarkDialogWindow::getCancellingButton()
{
    return mCancellingButton.getComponent();
}

bool VeldmarkDialogWindow::answerCancel()
{
    // Asked through the virtual getter, so a subclass can choose the button according to its
    // current state.
    auto* button = getCancellingButton();

    if (button == nullptr || ! button->isShowing() || ! button->isEnabled())
        return false;

    // JUCE delivers this click later, as a message: true means the answer is on its way, not that
    // the window has closed.
    button->triggerClick();
    return true;
}

bool VeldmarkDialogWindow::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        answerCancel();
        // Used up even when there was nothing to click, so Escape travels no further.
        return true;
    }

    return juce::ResizableWindow::keyPressed (key);
}

void VeldmarkDialogWindow::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // An editor with the keyboard keeps the key from the buttons' own shortcuts.
    answerCancel();
}

// With no cancelling button that shows and is enabled, the close button has no effect.
void VeldmarkDialogWindow::userTriedToCloseWindow()
{
    answerCancel();
}

// Handles both directions. The shown branch needs the window on the desktop as well as visible;
// anything else counts as hidden and undoes what showing set up.
void VeldmarkDialogWindow::visibilityChanged()
{
    if (isOnDesktop() && isVisible())
    {
        mShownArea = getScreenBounds();
        // The base class's handling is passed to mFront as a function instead of being called
        // here.
        mFront.shown ([this] { juce::ResizableWindow::visibilityChanged(); });
        return;
    }

    juce::ResizableWindow::visibilityChanged();
    mFront.stop();
    // Empty bounds switch keepCentredPlace off until the next showCentred.
    mCentredBounds = {};
    forgetShownArea();
}

// Acts only while the size is still the recorded one: a window widened from 610 to 671 since
// showCentred is left where it is.
void VeldmarkDialogWindow::keepCentredPlace()
{
    // Only a move: a window that changed its own size since has placed itself anew.
    if (! mCentredBounds.isEmpty() && getWidth() == mCentredBounds.getWidth() && getHeight() == mCentredBounds.getHeight()
        && getPosition() != mCentredBounds.getPosition())
        setTopLeftPosition (mCentredBounds.getPosition());
}

void VeldmarkDialogWindow::forgetShownArea()
{
    WindowTraces::repaintUnderClosing (*this, mShownArea);
}

// The body does not own the label; the caller keeps it alive for as long as it is shown.
void VeldmarkDialogWindow::addBodyLabel (juce::Label& label, const juce::String& name, const juce::String& text,
                                         const juce::Font& font, juce::Justification justification,
                                         juce::Rectangle<int> bounds)
{
    label.setName (name);
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setJustificationType (justification);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, juce::Colours::black);
    label.setBounds (bounds);
    mBody.addAndMakeVisible (label);
}

void VeldmarkDialogWindow::takeFocusIfShowing (juce::Component& component)
{
    if (component.isShowing() && WindowFront::mayTakeKeys (component))
        component.grabKeyboardFocus();
}

// The caller owns the button. Its clicks arrive at the virtual buttonClicked, where the subclass
// recognises it by address.
void VeldmarkDialogWindow::addBodyButton (juce::TextButton& button, const juce::String& text,
                                          juce::Rectangle<int> bounds)
{
    button.setName (text);
    button.setButtonText (text);
    button.setColour (juce::TextButton::buttonColourId, frameColour);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    button.setBounds (bounds);
    button.addListener (this);
    mBody.addAndMakeVisible (button);
}

//==============================================================================
int setMouseCursorRecursively (juce::Component* component, const juce::MouseCursor& cursor)
{
    if (component == nullptr)
        return 0;

    component->setMouseCursor (cursor);

    for (auto* child : component->getChildren())
        setMouseCursorRecursively (child, cursor);

    // Counts direct children only, as the results of the inner calls are dropped: two children
    // with three each give 2.
    return component->getNumChildComponents();
}

void setBusyCursor (juce::Component* component, bool busy)
{
    setMouseCursorRecursively (component, busy ? juce::MouseCursor::WaitCursor : juce::MouseCursor::NormalCursor);
}
