/*
 * Builds the parts that the manager screens share and runs two kinds of window: a welcome window
 * that does not block, and a question about an existing file that blocks until it is answered.
 * Nothing is kept here between calls. Windows and browsers go to the caller as owned pointers, and
 * answers given for all files live in flags that the caller passes by reference.
 */
#include "screens/ManagerScreens.h"

#include "device/MainTraitement.h"
#include "device/TransferQueues.h"
#include "ui/CaptionedButtons.h"
#include "ui/CorvaneListBox.h"
#include "ui/DialogRunner.h"
#include "ui/ReplaceDialogComponent.h"
#include "ui/UiResources.h"
#include "ui/VeldmarkMessageWindow.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

namespace ManagerScreens
{
    bool linkIsUp()
    {
        // Both threads must exist before their flags are read. The writer reports a link that is
        // down and the reader one that is up, so the two flags are tested in opposite senses.
        auto* writer = findUsbWriteThread();
        auto* reader = findUsbReadThread();
        return writer != nullptr && reader != nullptr && ! writer->linkDown.load() && reader->connected.load();
    }

    std::unique_ptr<VeldmarkMessageWindow> showWelcome (juce::Component& screen, const juce::String& title,
                                                        const juce::String& text,
                                                        juce::ModalComponentManager::Callback* callback)
    {
        auto window = std::make_unique<VeldmarkMessageWindow> (title, title, text, juce::Justification::centredLeft);
        window->setOneButton ("OK");
        window->addDontShowAgainToggle();
        window->showCentred (&screen);
        // The window takes the keyboard focus only if isWaitingForUser() is false for it. The last
        // argument keeps the modal manager from deleting the window on dismissal, because the
        // returned pointer owns it.
        window->enterModalState (! WindowFront::isWaitingForUser (*window), callback, false);
        return window;
    }

    std::unique_ptr<VeldmarkMessageWindow> showPresetWelcome (juce::Component& screen,
                                                              juce::ModalComponentManager::Callback* callback)
    {
        static const char* const text =
            "The local list (on the left) shows the Corvane preset files on your computer.\n\n\t\t\t"
            "The Corvane list (on the right) shows the presets on your Corvane device. \n\n\t\t\t"
            "To load computer presets into your Corvane device, drag them from the local list and drop them on the Corvane list. \t\t\t"
            "This will replace the selected presets on the Corvane. \n\n\t\t\t"
            "You can also drag your device presets to your computer for back up or to use them on other Corvane devices.";
        return showWelcome (screen, "Welcome to the Preset Manager!", text, callback);
    }

    std::unique_ptr<juce::FileBrowserComponent> addPresetBrowser (juce::Component& screen, const juce::File& root,
                                                                  const juce::FileFilter* filter,
                                                                  juce::FileBrowserListener* listener)
    {
        // The browser keeps the filter as a bare pointer, so the filter must outlive it.
        auto browser = std::make_unique<juce::FileBrowserComponent> (
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                | juce::FileBrowserComponent::canSelectDirectories | juce::FileBrowserComponent::canSelectMultipleItems
                | juce::FileBrowserComponent::useTreeView | juce::FileBrowserComponent::filenameBoxIsReadOnly,
            root, filter, nullptr);
        browser->setFilenameBoxLabel ({});
        browser->addListener (listener);
        screen.addAndMakeVisible (*browser);
        // The screen has the browser as a child but does not own it: it goes away when the caller
        // drops this pointer.
        return browser;
    }

    void addUnitList (juce::Component& screen, CorvaneListBox& list, juce::KeyListener* keys)
    {
        list.setOutlineThickness (1);
        list.setColour (juce::ListBox::outlineColourId, juce::Colour (128, 128, 128));
        list.setMultipleSelectionEnabled (true);
        list.addKeyListener (keys);
        screen.addAndMakeVisible (list);
    }

    void addQuitButton (juce::Component& screen, juce::ImageButton& button, juce::Button::Listener* listener)
    {
        button.setName ("Close button");

        // The word written as text: the picture's own letters were a few pixels high at S.
        if (auto* captioned = dynamic_cast<CaptionedImageButton*> (&button))
        {
            // A plain ImageButton has no caption to set and shows its pictures alone.
            captioned->setCaption ("QUIT");
            captioned->setAboveLampStrip (false);
        }

        // The first flag leaves the button's size to the screen; the other two fit the picture to
        // that size and keep its proportions.
        button.setImages (false, true, true,
                          UiResources::getImage ("btn_quit_png"), 1.0f, {},
                          UiResources::getImage ("btn_quit_png"), 1.0f, {},
                          UiResources::getImage ("btn_quit_pressed_png"), 1.0f, {});
        button.addListener (listener);
        screen.addAndMakeVisible (button);
    }

    void finishWelcome (std::unique_ptr<VeldmarkMessageWindow>& window, uint8_t& showSetting)
    {
        // Focus is handed back while the window still exists, and its toggle is read before
        // reset() destroys it. The caller's pointer is null afterwards.
        window->setVisible (false);
        window->returnFocusToOwner();

        if (window->isDontShowAgainOn())
        {
            // Cleared before saveConfig() so that the save can pick it up. Without a controller
            // the setting changes in memory only.
            showSetting = 0;

            if (auto* controller = MainTraitement::getInstance())
                controller->saveConfig();
        }

        window.reset();
    }

    juce::String stopMessage (const juce::String& reason, const juce::StringArray& done, const juce::StringArray& notDone)
    {
        // With A and B done and C not done the text says "Done: 2 of 3 (A, B)" and "Not done: C".
        // An empty first list drops the brackets.
        const int total = done.size() + notDone.size();
        return reason + "\n\nDone: " + juce::String (done.size()) + " of " + juce::String (total)
             + (done.isEmpty() ? juce::String() : " (" + done.joinIntoString (", ") + ")")
             + "\nNot done: " + (notDone.isEmpty() ? juce::String ("none") : notDone.joinIntoString (", "));
    }

    juce::File resolveExistingFile (juce::Component& owner, const juce::File& file, const juce::File& folder,
                                    bool& renameAll, bool& replaceAll, bool& skipAll,
                                    const std::function<juce::File (const juce::File&)>& numbered)
    {
        // The order of these tests matters: a free name needs no question, and replaceAll wins
        // over renameAll, which wins over skipAll.
        if (! file.existsAsFile() || replaceAll)
            return file;

        if (renameAll)
            return numbered (file);

        if (skipAll)
            return {};

        juce::String entered;
        ReplaceDialogComponent dialog (file.getFullPathName(), entered);
        dialog.centreAroundComponent (&owner, dialog.getWidth(), dialog.getHeight());
        auto r = DialogRunner::runModal (dialog);
        dialog.setVisible (false);
        // A result above 10 is the same choice for all files: 12 becomes 2 with forAll set, while
        // a plain 2 counts for this file alone.
        const bool forAll = r > 10;

        if (forAll)
            r -= 10;

        if (r == 1)
        {
            replaceAll = replaceAll || forAll;
            return file;
        }

        if (r == 2)
        {
            // The typed name goes through the same rule as the unit's names.
            const auto renamed = TransferQueues::presetBackupFile (folder, entered);

            // This returns before renameAll is set, so after an unusable name the next conflict
            // asks again.
            if (renamed == juce::File() || renamed.existsAsFile())
                return {};

            // Later conflicts take their names from numbered(), not from the typed text.
            renameAll = renameAll || forAll;
            return renamed;
        }

        if (r == 3)
            skipAll = skipAll || forAll;

        // "Do Nothing", or closed without a choice: nothing is written.
        return {};
    }
}
