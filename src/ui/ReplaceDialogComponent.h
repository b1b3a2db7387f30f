#pragma once

#include "ui/DialogRunner.h"

#include "ui/ResizableEditor.h"
#include "ui/WindowFront.h"

/** The scaled prompt for a preset file whose name already exists in the chosen
    folder: "Replace it" (exit 1), "Rename it" (2, with a new name written into
    the owner's text) or "Do Nothing" (3), each plus 10 with "Apply to all". */
class ReplaceDialogComponent : public juce::TopLevelWindow,
                               public juce::Button::Listener,
                               public juce::TextEditor::Listener,
                               public ResizableEditor,
                               public DialogRunner::Cancellable
{
public:
    /** "Do nothing", for every file still to come. */
    int getCancelCode() const override      { return 13; }

    static constexpr int baseWidth = 500;
    static constexpr int baseHeight = 220;
    static constexpr int maxNameLength = 256;
    static constexpr const char* nameCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789- ()";
    static constexpr const char* presetExtension = ".cvn";

    ReplaceDialogComponent (const juce::String& existingFilePath, juce::String& result);
    ~ReplaceDialogComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    /** Escape (in the editor or anywhere else in the window) and the window's close button:
        the cancelling answer, "Do Nothing", confirmed at once. */
    void textEditorEscapeKeyPressed (juce::TextEditor&) override   { answerDoNothing(); }
    bool keyPressed (const juce::KeyPress& key) override;
    void userTriedToCloseWindow() override                           { answerDoNothing(); }
    /** Shown, the window comes on top, with the keyboard at once where the program has it (a
        question an export or a drop asks on its way may come while the user types elsewhere). */
    void visibilityChanged() override;

    juce::String mFilePath;
    juce::String& mResult;
    juce::File mFile;
    juce::Label mMessageLabel { "new label" };
    juce::TextEditor mNameEditor { "new text editor" };
    juce::ImageButton mOkButton;
    juce::ToggleButton mReplaceToggle { "Replace it" }, mRenameToggle { "Rename it" },
                       mDoNothingToggle { "Do Nothing" }, mApplyToAllToggle { "Apply to all" };

private:
    void updateOkForRename();
    void answerDoNothing();

    WindowFront mFront { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReplaceDialogComponent)
};
