#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/WindowFront.h"

/** Base of the program's framed modal windows: a banner with the maker's logo
    and four social-network buttons, a white body (mBody) in which subclasses
    place their controls, and a help strip with two help links and the
    program's version. Laid out in fixed pixels, not scaled. */
class VeldmarkDialogWindow : public juce::ResizableWindow,
                             public juce::Button::Listener,
                             public juce::TextEditor::Listener,
                             public juce::ComboBox::Listener
{
public:
    static constexpr int contentWidth = 610;
    static constexpr int contentHeight = 453;

    explicit VeldmarkDialogWindow (const juce::String& name);
    ~VeldmarkDialogWindow() override;

    /** Centres the window on the component and makes it visible. */
    void showCentred (juce::Component* component);
    /** Called by the owner after showCentred, before the modal run. */
    virtual void grabInitialFocus();
    void hideSocialButtons();
    void hideHelpPanel();
    /** A window run without a modal loop hands the keyboard back itself when it closes: the
        window it was centred on becomes the active one again (its menu bar no longer greyed). */
    void returnFocusToOwner();

    /** Opens the frame's links; subclasses pass on the buttons they do not handle. */
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox*) override {}

    /** The button of the window's cancelling answer ("Later", "No", "Cancel", or "OK" where
        it is the only one): Escape and the window's close button click it. */
    void setCancellingButton (juce::Button* button);
    virtual juce::Button* getCancellingButton();
    /** Clicks the cancelling button when it shows and can be clicked; false when the window
        offers no such answer now (a download under way, a wait only its owner ends). */
    bool answerCancel();

    /** Escape: the cancelling answer, whichever control of the window has the keyboard. */
    bool keyPressed (const juce::KeyPress& key) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    /** The window's close button: the cancelling answer. */
    void userTriedToCloseWindow() override;
    /** Shown, the window comes on top, with the keyboard at once where the program has it;
        hidden, what it covered is drawn again at once. */
    void visibilityChanged() override;

    /** The pages behind the frame's link buttons. */
    /** Decodes the next of the pictures every dialog window shows and keeps it; false once
        all are. Called one at a time from a timer, so that the first window to open does
        not decode them all on the message thread at once. */
    static bool prepareNextPicture();

    static constexpr const char* webSiteUrl = "https://www.veldmark-audio.com/";
    static constexpr const char* supportTicketUrl = "https://support.veldmark-audio.com/index.php?a=add";
    static constexpr const char* knowledgeBaseUrl = "https://support.veldmark-audio.com/knowledgebase.php?category=22";
    static constexpr const char* facebookUrl = "https://www.facebook.com/VeldmarkAudio";
    static constexpr const char* twitterUrl = "https://twitter.com/VeldmarkAudio";
    static constexpr const char* soundCloudUrl = "https://soundcloud.com/veldmark-audio";
    static constexpr const char* youTubeUrl = "https://www.youtube.com/user/VeldmarkAudio";

protected:
    /** Widens the frame (banner, body and help strip) by extra pixels, the window with it;
        the body's children stay where they are. */
    void widenFrame (int extra);

    /** The message names a path or a web address (PathText): it breaks only after a "/" and
        every name in it stays whole, in a smaller font where it must, and in a wider window
        where even the smallest readable font would cut a name. The labels listed take the new
        width; the body's other parts stay centred. Called once the body's parts are placed. */
    void keepPathsWholeIn (juce::Label& message, std::initializer_list<juce::Label*> widened);

    /** A black, not editable label in the body. */
    void addBodyLabel (juce::Label& label, const juce::String& name, const juce::String& text, const juce::Font& font,
                       juce::Justification justification, juce::Rectangle<int> bounds);
    /** A component can take the focus only once it is on screen, and only the keys the program
        has (WindowFront::mayTakeKeys); otherwise this does nothing. */
    static void takeFocusIfShowing (juce::Component& component);
    /** A text button in the body with the frame's colours, listened to by the window. */
    void addBodyButton (juce::TextButton& button, const juce::String& text, juce::Rectangle<int> bounds);

    juce::Image mHelpPicture;
    juce::Font mTitleFont, mTextFont, mSmallFont, mHelpFont;

    juce::ImageButton mLogoButton, mFacebookButton, mSoundCloudButton, mTwitterButton, mYouTubeButton;
    juce::TextButton mSupportTicketButton { "Create a support ticket" };
    juce::TextButton mKnowledgeBaseButton { "Search the Veldmark knowledge base" };
    juce::Label mNeedHelpLabel, mVersionLabel;
    juce::ImageComponent mBody;

    juce::Image mTopImage, mBottomImage, mLogoImage, mFacebookImage, mSoundCloudImage,
                mTwitterImage, mYouTubeImage, mWhitePixelImage;

    juce::Component mContent;
    juce::ImageComponent mTopPicture, mBottomPicture;

private:
    void buildFrame();
    /** Has what the window covered drawn again, once, after it was shown. */
    void forgetShownArea();
    /** A window manager that maps the window somewhere of its own choosing (the screen's
        corner) has it put back where showCentred placed it, before the user sees it. */
    void keepCentredPlace();

    juce::Component::SafePointer<juce::Component> mCentredOn;
    WindowFront mFront { *this, [this] { grabInitialFocus(); return true; }, [this] { keepCentredPlace(); } };
    juce::Rectangle<int> mShownArea, mCentredBounds;
    juce::Component::SafePointer<juce::Button> mCancellingButton;
    void setUpImageButton (juce::ImageButton& button, const juce::Image& image, int x, int y);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeldmarkDialogWindow)
};

/** Sets the cursor on the component and all its descendants, depth first;
    returns the component's number of children (0 for none). */
int setMouseCursorRecursively (juce::Component* component, const juce::MouseCursor& cursor);

/** The wait cursor (busy) or the normal one on the component and all its descendants. */
void setBusyCursor (juce::Component* component, bool busy);
