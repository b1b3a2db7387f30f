#include "ui/FileChooserWindow.h"

#include "files/RegularFile.h"

namespace
{
    bool isAltF4 (const juce::KeyPress& key)
    {
        return key.getKeyCode() == juce::KeyPress::F4Key && key.getModifiers().isAltDown();
    }

    /** The library's order, except that the name box, when there is one, is where the keys
        go first: the path box above it would otherwise take what the user types the moment
        the window gets the keys from the display. */
    class NameBoxFirst : public juce::KeyboardFocusTraverser
    {
    public:
        explicit NameBoxFirst (juce::Component* nameBox) : box (nameBox) {}

        juce::Component* getDefaultComponent (juce::Component* parent) override
        {
            if (box != nullptr && box->isShowing() && parent != nullptr && parent->isParentOf (box))
                return box;

            return juce::KeyboardFocusTraverser::getDefaultComponent (parent);
        }

    private:
        juce::Component::SafePointer<juce::Component> box;
    };
}

bool FileChooserBrowserParts::Filter::isFileSuitable (const juce::File& file) const
{
    return juce::WildcardFileFilter::isFileSuitable (file) && RegularFile::isListable (file);
}

FileChooserBrowserParts::FileChooserBrowserParts (const juce::File& start, const juce::String& filters, int flags)
    : filter ((flags & juce::FileBrowserComponent::canSelectFiles) != 0 ? filters : juce::String(),
              (flags & juce::FileBrowserComponent::canSelectDirectories) != 0 ? "*" : juce::String(), {}),
      browser (flags, start, &filter, nullptr)
{
}

FileChooserWindow::FileChooserWindow (const juce::String& title, const juce::File& start, const juce::String& filters,
                                      int flags)
    : FileChooserBrowserParts (start, filters, flags),
      juce::FileChooserDialogBox (title, {}, browser, (flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0,
                                  browser.findColour (juce::AlertWindow::backgroundColourId))
{
    setName (title);

    if (auto* box = getNameBox())
    {
        box->addListener (this);
        box->addKeyListener (this);
    }
}

FileChooserWindow::~FileChooserWindow()
{
    front.stop();

    if (auto* box = getNameBox())
    {
        box->removeKeyListener (this);
        box->removeListener (this);
    }
}

juce::File FileChooserWindow::getChosenFile() const
{
    return browser.getNumSelectedFiles() > 0 ? browser.getSelectedFile (0) : juce::File();
}

juce::TextEditor* FileChooserWindow::getNameBox() const
{
    if (! browser.isSaveMode())
        return nullptr;

    for (auto* child : browser.getChildren())
        if (auto* box = dynamic_cast<juce::TextEditor*> (child); box != nullptr && ! box->isReadOnly())
            return box;

    return nullptr;
}

void FileChooserWindow::cancel()
{
    front.stop();

    if (isCurrentlyModal (false))
        exitModalState (0);

    setVisible (false);
}

void FileChooserWindow::userTriedToCloseWindow()
{
    cancel();
}

bool FileChooserWindow::keyPressed (const juce::KeyPress& key)
{
    // Where a window manager runs, Alt+F4 comes as a close; without one it comes as keys.
    if (key.isKeyCode (juce::KeyPress::escapeKey) || isAltF4 (key))
    {
        cancel();
        return true;
    }

    return juce::FileChooserDialogBox::keyPressed (key);
}

void FileChooserWindow::visibilityChanged()
{
    if (isVisible())
    {
        front.shown ([this] { juce::FileChooserDialogBox::visibilityChanged(); });
        return;
    }

    juce::FileChooserDialogBox::visibilityChanged();
    front.stop();
}

std::unique_ptr<juce::ComponentTraverser> FileChooserWindow::createKeyboardFocusTraverser()
{
    return std::make_unique<NameBoxFirst> (getNameBox());
}

void FileChooserWindow::focusGained (FocusChangeType cause)
{
    juce::FileChooserDialogBox::focusGained (cause);

    // A window manager may hand the window the keys only after the program stopped asking for
    // them; they land on the window itself, and belong in the name box.
    if (cause != focusChangedByMouseClick)
        if (auto* box = getNameBox(); box != nullptr && box->isShowing())
            focusNameBox();
}

bool FileChooserWindow::focusNameBox()
{
    auto* box = getNameBox();

    if (box == nullptr)
        return true;

    if (! box->isShowing())
        return false;

    if (! box->hasKeyboardFocus (false))
    {
        box->grabKeyboardFocus();

        if (box->hasKeyboardFocus (false) && ! nameTyped)
            box->selectAll();
    }

    return box->hasKeyboardFocus (false);
}

bool FileChooserWindow::keyPressed (const juce::KeyPress&, juce::Component*)
{
    // What is typed stays when the keys leave the window and come back, as the display's focus
    // settles: only the proposed name is there to be replaced.
    nameTyped = true;

    if (auto* box = getNameBox())
        box->setSelectAllWhenFocused (false);

    // The folder's listing, when it ends, no longer selects the proposed file, which would put
    // its name back into the box over what the user is typing. Heard before the box takes the
    // key, so no listing that ends meanwhile gets in between.
    if (auto* list = browser.getDisplayComponent())
        list->setSelectedFile ({});

    return false;
}

void FileChooserWindow::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // The name box keeps Escape from the Cancel button's own shortcut.
    cancel();
}
