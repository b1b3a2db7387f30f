#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CorvaneListBox;
class VeldmarkMessageWindow;

/** What the memory and preset managers of both families share beside their queues. */
namespace ManagerScreens
{
    /** True while the USB writer and reader both hold the unit. */
    bool linkIsUp();

    /** Shows a manager's welcome window centred on the screen without blocking; the modal
        manager deletes the callback after calling it. */
    std::unique_ptr<VeldmarkMessageWindow> showWelcome (juce::Component& screen, const juce::String& title,
                                                        const juce::String& text,
                                                        juce::ModalComponentManager::Callback* callback);

    /** The preset managers' welcome window, as showWelcome. */
    std::unique_ptr<VeldmarkMessageWindow> showPresetWelcome (juce::Component& screen,
                                                              juce::ModalComponentManager::Callback* callback);

    /** The preset managers' computer side: a tree of the preset folder's files and folders, several
        chosen at once, with no file-name label, shown on the screen. */
    std::unique_ptr<juce::FileBrowserComponent> addPresetBrowser (juce::Component& screen, const juce::File& root,
                                                                  const juce::FileFilter* filter,
                                                                  juce::FileBrowserListener* listener);

    /** A manager's unit list: grey outline, several rows chosen at once, keys heard by the screen. */
    void addUnitList (juce::Component& screen, CorvaneListBox& list, juce::KeyListener* keys);

    /** The QUIT picture button at a manager's upper right. */
    void addQuitButton (juce::Component& screen, juce::ImageButton& button, juce::Button::Listener* listener);

    /** Ends a welcome window closed with a choice: "Don't Show again" clears the setting and
        saves the configuration. */
    void finishWelcome (std::unique_ptr<VeldmarkMessageWindow>& window, uint8_t& showSetting);

    /** The message of a queue stopped part-way: what the unit did and what it did not. */
    juce::String stopMessage (const juce::String& reason, const juce::StringArray& done, const juce::StringArray& notDone);

    /** The file a backup writes when file may exist: asks to replace, rename or skip it unless an
        answer for all was given (renameAll takes the next name from numbered). None when nothing
        is to be written; a typed name is made safe and must not exist. */
    juce::File resolveExistingFile (juce::Component& owner, const juce::File& file, const juce::File& folder,
                                    bool& renameAll, bool& replaceAll, bool& skipAll,
                                    const std::function<juce::File (const juce::File&)>& numbered);
}
