#pragma once

#include "ui/DialogRunner.h"

#include "ui/ResizableEditor.h"
#include "ui/WindowFront.h"

/** A small draggable alert with one message and a fixed button layout; each
    button's command id is the exit code. Layout 0: "Ok" (1; Return and
    Escape). Layout 1: "Yes" (0; Return), "No" (1; Escape). Layout 2: "Yes"
    (0; Return), "Yes for all" (1), "No" (2), "Cancel" (3; Escape). */
class CorvaneAlertWindow : public juce::TopLevelWindow,
                           public juce::Button::Listener,
                           public ResizableEditor,
                           public DialogRunner::Cancellable
{
public:
    /** OK alone, No of Yes/No, Cancel of the four buttons. */
    int getCancelCode() const override      { return mLayout == 2 ? 3 : 1; }

    static constexpr int baseWidth = 500;
    static constexpr int baseHeight = 200;

    CorvaneAlertWindow (const juce::String& title, const juce::String& message, int layout);
    ~CorvaneAlertWindow() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    /** Escape, whichever control has the keyboard, and the window's close button: the
        cancelling button's answer. */
    bool keyPressed (const juce::KeyPress& key) override;
    void userTriedToCloseWindow() override;
    /** Shown, the alert comes on top, with the keyboard at once where the program has it;
        hidden or closed, what it covered is drawn again at once. */
    void visibilityChanged() override;

    juce::ComponentBoundsConstrainer mConstrainer;
    juce::ComponentDragger mDragger;
    juce::Label mMessageLabel;
    int mLayout;
    std::unique_ptr<juce::ImageButton> mOkButton, mYesButton, mNoButton, mYesForAllButton, mCancelButton;

private:
    void answerCancel();
    void forgetShownArea();

    WindowFront mFront { *this };
    juce::Rectangle<int> mShownArea;
    std::unique_ptr<juce::ImageButton> makeButton (const juce::String& caption, const char* normalName,
                                                   const char* pressedName, int width, int commandId,
                                                   std::initializer_list<int> keys);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneAlertWindow)
};
