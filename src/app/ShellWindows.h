#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/DialogRunner.h"

#include <functional>
#include <memory>
#include <vector>

struct CabinetRecord;

/** The modal windows the main component opens, built from the program's
    dialog family, and the few operations it performs on them. Exit codes
    are those of the windows: a single button 0; two buttons left 0, right 1. */
namespace ShellWindows
{
    struct MessageLayout
    {
        juce::Justification justification = juce::Justification::centred;
        bool hideHelpPanel = false;
        /** Where the text label goes: x = inset, width = inner width - 2 x inset;
            an inset below 0 keeps the window's own place. */
        int labelInset = -1;
        int labelY = 0;
        int labelHeight = 0;
        /** The message names a path or a web address, kept whole (VeldmarkMessageWindow::keepPathsWhole). */
        bool keepPathsWhole = false;
    };

    /** A message window; buttons holds one text or two (left, right). */
    std::unique_ptr<juce::Component> createMessage (const juce::String& name, const juce::String& title,
                                                    const juce::String& message, const juce::StringArray& buttons,
                                                    const MessageLayout& layout);
    std::unique_ptr<juce::Component> createYesNo (const juce::String& name, const juce::String& title,
                                                  const juce::String& message, const juce::String& left,
                                                  const juce::String& right);
    /** The wide-button question, without its "Don't Show again" switch. Escape and the close
        button answer with the left button, or with the right one when that is the answer
        that changes nothing. */
    std::unique_ptr<juce::Component> createYesNoLongButtons (const juce::String& name, const juce::String& title,
                                                             const juce::String& message, const juce::String& left,
                                                             const juce::String& right, bool rightCancels = false);
    /** Mode 0 "Connection" (contacting the server), 1 "No Internet connection found". */
    std::unique_ptr<juce::Component> createCheckInternet (int mode);
    std::unique_ptr<juce::Component> createFactoryResetConfirmation (const juce::String& deviceTitle);

    /** Windows whose content comes with later work: the update offers (mode 0-5),
        the missing-cabinet download, the backup and migration, the check-out wait. */
    std::unique_ptr<juce::Component> createUpdate (int mode, bool showStartupSwitch);
    std::unique_ptr<juce::Component> createDownloadMissingCabinets();
    std::unique_ptr<juce::Component> createBackupAndMigrate();
    std::unique_ptr<juce::Component> createCheckOut();

    /** Writes a message window's text label. */
    void setMessageText (juce::Component& window, const juce::String& text);
    juce::String getMessageText (juce::Component& window);
    /** A progress bar bound to a value that outlives the window. */
    void addProgressBar (juce::Component& window, double& progress);
    /** Enables or disables a message window's buttons. */
    void setButtonsEnabled (juce::Component& window, bool enabled);

    /** The wait cursor (true) or the normal one on the window and its children. */
    void setBusy (juce::Component& window, bool busy);

    /** Centres the window on the component and makes it visible. */
    void showCentred (juce::Component& window, juce::Component& owner);
    /** The window's hook once it is visible (focus, start of its work). */
    void afterShown (juce::Component& window);

    /** Runs the window modally through the program's one dialog runner. A window of the
        shown screen (the default) closes as cancelled when the screen is replaced. */
    int runModal (juce::Component& window, DialogRunner::Owner owner = DialogRunner::Owner::screen);

    /** The answer of checkStoreLogin when the user gave up waiting (or the window's screen went). */
    inline constexpr int storeLoginCheckCancelled = -1;

    /** Checks a store account with the web service while the "Connection" window shows that
        work is going on: the program keeps answering, and "Cancel" gives up. The account
        check's answer (ConnectThread::Result, the session flags set), or storeLoginCheckCancelled. */
    int checkStoreLogin (const juce::String& login, const juce::String& password, juce::Component* owner,
                         DialogRunner::Owner loopOwner = DialogRunner::Owner::screen);

    /** Opens a page in the user's browser through the program's one launcher. */
    bool openPage (const juce::URL& url);

    /** Work that the KR-404 editor hands to other parts of the program: the preset
        files, the computer's cabinets, the transfers and the store. An empty function
        is work not available in this build; the editor then does nothing for it. */
    struct KREditorServices
    {
        /** Uploads a preset file into a preset slot of the unit (100: the edited buffer). */
        std::function<void (const juce::File& file, int slot)> loadPresetFileToSlot;
        /** The save-preset panel that the editor shows over itself. */
        std::function<std::unique_ptr<juce::Component>()> createSavePresetPanel;
        /** The computer's cabinets, brought up to date, in catalogue order. */
        std::function<std::vector<CabinetRecord>()> getComputerCabinets;
        /** Plays a computer cabinet file from the unit's temporary slot; false when it was not sent. */
        std::function<bool (const juce::File& file, int instance, int microphone, int side)> sendComputerCabinet;
        /** Plays a user impulse file from the unit's temporary user slot; failed, with the reason,
            when it was not sent. */
        std::function<juce::Result (const juce::File& file, const juce::String& name)> previewUserImpulse;
        /** Sends the store's preview cabinet to the unit again. */
        std::function<void()> loadPreviewCabinet;
        /** Enters (true) or leaves the store mode of the program and the unit. */
        std::function<void (bool on)> setVendoryMode;
        /** Runs the store's sign-in and catalogue windows over the editor; true when the
            store may open. */
        std::function<bool (juce::Component& editor)> prepareStore;
    };

    /** The one set of editor services; the parts that provide them fill it at start-up. */
    KREditorServices& krEditorServices();
}
