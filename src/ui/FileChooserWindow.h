#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/WindowFront.h"

/** The browser and the filter a chooser window shows; they must outlive its box, so they
    are built before it. */
struct FileChooserBrowserParts
{
    FileChooserBrowserParts (const juce::File& start, const juce::String& filters, int flags);

    /** The wildcards' files that are regular files: a pipe or a device chosen would block or
        never end the read that follows. */
    class Filter : public juce::WildcardFileFilter
    {
    public:
        using juce::WildcardFileFilter::WildcardFileFilter;
        bool isFileSuitable (const juce::File& file) const override;
    };

    Filter filter;
    juce::FileBrowserComponent browser;
};

/** The library's file chooser box as the program shows it: the window's close button, Alt+F4
    and Escape are its Cancel; it takes the keyboard as soon as it is on screen, in its name
    box with the proposed name selected when it saves; and a name the user types is not
    replaced by the proposed one when the folder's listing ends. Exit code 1 for a choice,
    0 for Cancel. */
class FileChooserWindow : private FileChooserBrowserParts,
                          public juce::FileChooserDialogBox,
                          private juce::TextEditor::Listener,
                          private juce::KeyListener
{
public:
    FileChooserWindow (const juce::String& title, const juce::File& start, const juce::String& filters, int flags);
    ~FileChooserWindow() override;

    /** The file or folder chosen once the window ended with 1. */
    juce::File getChosenFile() const;
    /** The box that takes the name of a file to save, or null when the window opens one. */
    juce::TextEditor* getNameBox() const;

    /** Ends the window as its Cancel does. */
    void cancel();

    void userTriedToCloseWindow() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void visibilityChanged() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void focusGained (FocusChangeType cause) override;

private:
    /** A key in the name box: the user's own name from then on. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    /** The name box with the proposed name selected, so that what the user types replaces it;
        true once it has the keyboard (or there is no name box). */
    bool focusNameBox();

    /** Set by the first key in the name box. */
    bool nameTyped = false;
    WindowFront front { *this, [this] { return focusNameBox(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileChooserWindow)
};
