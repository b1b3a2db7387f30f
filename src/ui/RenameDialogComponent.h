#pragma once

#include "ui/DialogRunner.h"

#include "ui/ResizableEditor.h"
#include "ui/WindowFront.h"

/** The scaled prompt for a name that clashes with one already on the unit or
    in the list. Two-button mode: Yes exits 1, No 0. Four-button mode: Yes 0,
    Yes for all 1, No 2, No for all 3. Yes and Yes for all write the edited
    name into the owner's text. */
class RenameDialogComponent : public juce::TopLevelWindow,
                              public juce::Button::Listener,
                              public juce::TextEditor::Listener,
                              public ResizableEditor,
                              public DialogRunner::Cancellable
{
public:
    /** "No for all" of the four buttons, No of the two. */
    int getCancelCode() const override      { return mFourButtons ? 3 : 0; }

    static constexpr int baseWidth = 500;
    static constexpr int baseHeight = 220;

    RenameDialogComponent (const juce::String& clashingName, juce::String& result,
                           const juce::StringArray& existingNames, int maxLength, bool fourButtons);
    ~RenameDialogComponent() override;

    juce::String makeUniqueName (const juce::String& name) const;
    static juce::String filterName (const juce::String& name);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}
    /** Escape (in the editor or anywhere else in the window) and the window's close button:
        the cancelling answer, No (No for all of the four buttons). */
    void textEditorEscapeKeyPressed (juce::TextEditor&) override   { answerCancel(); }
    bool keyPressed (const juce::KeyPress& key) override;
    void userTriedToCloseWindow() override                           { answerCancel(); }
    /** Shown, the window comes on top, with the keyboard at once where the program has it (a
        question an export or a drop asks on its way may come while the user types elsewhere). */
    void visibilityChanged() override;

    int mMaxLength;
    juce::String mOriginalName;
    juce::String& mResult;
    juce::StringArray mExistingNames;
    juce::Label mMessageLabel { "new label" };
    juce::TextEditor mNameEditor { "new text editor" };
    juce::ImageButton mYesButton { "new button" }, mNoButton { "new button" };
    std::unique_ptr<juce::ImageButton> mYesForAllButton, mNoForAllButton;
    juce::Label mConfirmLabel { "new label" };
    bool mFourButtons;

private:
    void answerCancel();

    WindowFront mFront { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenameDialogComponent)
};
