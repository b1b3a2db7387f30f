/*
 * Builds the program's dialogs and hands them out as plain juce::Component pointers; the functions
 * that work on a window cast it back to its concrete class, so callers need none of those classes.
 * A caller creates a window, adjusts its text, buttons or progress bar, shows it and runs it
 * modally. checkStoreLogin goes through creation, display and loop by itself, with the check's
 * callback ending the loop. krEditorServices gathers the functions through which the editor
 * reaches the preset, cabinet, unit and store code.
 */
#include "app/ShellWindows.h"
#include "web/StoreLoginCheck.h"
#include "app/BackupAndMigrateStep1Window.h"
#include "app/DownloadMissingCabWindow.h"
#include "app/UpdateWindow.h"
#include "device/MainTraitement.h"
#include "files/ComputerCabinets.h"
#include "screens/store/CheckOutWindow.h"
#include "screens/store/StoreOpening.h"
#include "files/TwoInstancePreset.h"
#include "ui/SavePresetComp.h"

#include "ui/BrowserLauncher.h"
#include "ui/CheckInternetWindow.h"
#include "ui/DialogRunner.h"
#include "ui/FactoryResetConfirmationWindow.h"
#include "ui/VeldmarkMessageWindow.h"
#include "ui/VeldmarkYesNoMessageWindow.h"
#include "ui/VeldmarkYesNoMessageWindowLongButtons.h"

namespace
{
    constexpr float messageFontHeight = 36.0f;

    // Keeps the concrete type, so that createMessage can still reach the label and the layout
    // calls before it hands the window out as a plain component.
    std::unique_ptr<VeldmarkMessageWindow> makeMessage (const juce::String& name, const juce::String& title,
                                                        const juce::String& message, const juce::StringArray& buttons,
                                                        juce::Justification justification = juce::Justification::centred)
    {
        auto window = std::make_unique<VeldmarkMessageWindow> (name, title, message, justification);

        // Texts after the second are ignored. An empty list takes the one-button branch, where
        // StringArray answers index 0 with an empty string.
        if (buttons.size() >= 2)
            window->setTwoButtons (buttons[0], buttons[1]);
        else
            window->setOneButton (buttons[0]);

        return window;
    }
}

namespace ShellWindows
{
std::unique_ptr<juce::Component> createMessage (const juce::String& name, const juce::String& title,
                                                const juce::String& message, const juce::StringArray& buttons,
                                                const MessageLayout& layout)
{
    auto window = makeMessage (name, title, message, buttons, layout.justification);

    // An inset of 20 puts the label at x = 20 with a width of contentWidth - 40, which leaves
    // equal margins. An inset of 0 is a real one and spans the whole width. labelHeight has to
    // come with it, as its default of 0 leaves the label no height; with a negative inset, labelY
    // and labelHeight are ignored.
    if (layout.labelInset >= 0)
        window->mMessageLabel.setBounds (layout.labelInset, layout.labelY,
                                         VeldmarkDialogWindow::contentWidth - 2 * layout.labelInset, layout.labelHeight);

    if (layout.hideHelpPanel)
        window->hideHelpPanel();

    if (layout.keepPathsWhole)
        window->keepPathsWhole();

    return window;
}

std::unique_ptr<juce::Component> createYesNo (const juce::String& name, const juce::String& title,
                                              const juce::String& message, const juce::String& left,
                                              const juce::String& right)
{
    return std::make_unique<VeldmarkYesNoMessageWindow> (name, title, message, left, right);
}

std::unique_ptr<juce::Component> createYesNoLongButtons (const juce::String& name, const juce::String& title,
                                                         const juce::String& message, const juce::String& left,
                                                         const juce::String& right, bool rightCancels)
{
    auto window = std::make_unique<VeldmarkYesNoMessageWindowLongButtons> (name, title, message, left, right);
    window->mDontShowAgainToggle.setVisible (false);

    if (rightCancels)
        window->setCancellingButton (&window->mRightButton);

    return window;
}

std::unique_ptr<juce::Component> createCheckInternet (int mode)
{
    return std::make_unique<CheckInternetWindow> (mode);
}

std::unique_ptr<juce::Component> createFactoryResetConfirmation (const juce::String& deviceTitle)
{
    return std::make_unique<FactoryResetConfirmationWindow> (deviceTitle);
}

std::unique_ptr<juce::Component> createUpdate (int mode, bool showStartupSwitch)
{
    return std::make_unique<UpdateWindow> (mode, showStartupSwitch);
}

std::unique_ptr<juce::Component> createDownloadMissingCabinets()
{
    return std::make_unique<DownloadMissingCabWindow>();
}

std::unique_ptr<juce::Component> createBackupAndMigrate()
{
    return std::make_unique<BackupAndMigrateStep1Window>();
}

std::unique_ptr<juce::Component> createCheckOut()
{
    return std::make_unique<CheckOutWindow>();
}

void setMessageText (juce::Component& window, const juce::String& text)
{
    // A window of another class keeps its text, without any sign to the caller.
    if (auto* message = dynamic_cast<VeldmarkMessageWindow*> (&window))
        message->setMessage (text);
}

juce::String getMessageText (juce::Component& window)
{
    // Each class has its own mMessageLabel, so they are tried in turn; a window of none of them
    // gives an empty string. This reads more kinds of window than setMessageText writes.
    if (auto* message = dynamic_cast<VeldmarkMessageWindow*> (&window))
        return message->mMessageLabel.getText();

    if (auto* question = dynamic_cast<VeldmarkYesNoMessageWindow*> (&window))
        return question->mMessageLabel.getText();

    if (auto* longQuestion = dynamic_cast<VeldmarkYesNoMessageWindowLongButtons*> (&window))
        return longQuestion->mMessageLabel.getText();

    if (auto* update = dynamic_cast<UpdateWindow*> (&window))
        return update->mMessageLabel.getText();

    return {};
}

void addProgressBar (juce::Component& window, double& progress)
{
    if (auto* message = dynamic_cast<VeldmarkMessageWindow*> (&window))
        message->addProgressBar (progress);
}

void setButtonsEnabled (juce::Component& window, bool enabled)
{
    // The caller need not know the window's button layout: all four pointers are tried, and the
    // null ones are passed over.
    if (auto* message = dynamic_cast<VeldmarkMessageWindow*> (&window))
        for (auto* button : { message->mSingleButton.get(), message->mLeftButton.get(), message->mRightButton.get(),
                              message->mMiddleButton.get() })
            if (button != nullptr)
                button->setEnabled (enabled);
}

void setBusy (juce::Component& window, bool busy)
{
    setBusyCursor (&window, busy);
}

void showCentred (juce::Component& window, juce::Component& owner)
{
    // The dialog family does its own centring. Another component gets the owner's centre in screen
    // coordinates, which fits a window placed on the desktop, not a child of another component.
    if (auto* dialog = dynamic_cast<VeldmarkDialogWindow*> (&window))
    {
        dialog->showCentred (&owner);
        return;
    }

    window.setCentrePosition (owner.getScreenBounds().getCentre());
    window.setVisible (true);
}

void afterShown (juce::Component& window)
{
    // The dialog gets the focus only while WindowFront lets it take the keys; a component outside
    // the dialog family is left as it is.
    if (auto* dialog = dynamic_cast<VeldmarkDialogWindow*> (&window); dialog != nullptr && WindowFront::mayTakeKeys (*dialog))
        dialog->grabInitialFocus();
}

int runModal (juce::Component& window, DialogRunner::Owner owner)
{
    return DialogRunner::runModal (window, 0, owner);
}

int checkStoreLogin (const juce::String& login, const juce::String& password, juce::Component* owner,
                     DialogRunner::Owner loopOwner)
{
    auto window = createCheckInternet (0);
    // The callback holds this pointer and not the window itself, so a window that has been deleted
    // reads as null there.
    juce::Component::SafePointer<juce::Component> safeWindow (window.get());
    int answer = storeLoginCheckCancelled;

    // Declared after window and answer, so it is destroyed before them: the callback writes to
    // answer by reference and must not outlive it.
    StoreLoginCheck check (login, password, [&answer, safeWindow] (int result)
    {
        answer = result;

        // Passing false also accepts the window when another modal one is in front of it. If it is
        // no longer modal, the result is stored but ends nothing. The 1 is the exit code that the
        // test after the loop takes for a finished check.
        if (safeWindow != nullptr && safeWindow->isCurrentlyModal (false))
            safeWindow->exitModalState (1);
    });

    if (owner != nullptr)
        showCentred (*window, *owner);
    else
        window->setVisible (true);

    check.start();

    // Not a question: no scripted answer is taken, the window ends with the check.
    if (DialogRunner::runUnscriptedLoop (*window, 0, loopOwner) != 1)
        return storeLoginCheckCancelled;

    return answer;
}

bool openPage (const juce::URL& url)
{
    return BrowserLauncher::openPage (url);
}

// The set is built on the first call and returned by reference, so replacing one of its functions
// changes it for every later user.
KREditorServices& krEditorServices()
{
    // Every editor service, each handing the work to the part that does it.
    static KREditorServices services = []
    {
        KREditorServices s;
        s.loadPresetFileToSlot = [] (const juce::File& file, int slot) { ::loadPresetFileToSlot (file, slot); };
        s.createSavePresetPanel = [] { return std::unique_ptr<juce::Component> (std::make_unique<SavePresetComp>()); };
        s.getComputerCabinets = []
        {
            // The list is copied into a vector of its own, which the editor can keep or change
            // without touching the source.
            const auto list = ComputerCabinets::getList();
            return std::vector<CabinetRecord> (list.begin(), list.end());
        };
        // The unit plays an audition on its current instance, which the editor has selected.
        s.sendComputerCabinet = [] (const juce::File& file, int, int microphone, int side)
        {
            auto* controller = MainTraitement::getInstance();
            // Without a controller the && stops before the transfer, and the false tells the
            // editor that nothing was sent. The instance argument is left unnamed because it is
            // not passed on.
            return controller != nullptr && controller->sendComputerCabinet (file, microphone, side);
        };
        // Destination 5 slot 0 is the unit's temporary user slot; sent directly.
        s.previewUserImpulse = [] (const juce::File& file, const juce::String& name)
        {
            auto* controller = MainTraitement::getInstance();
            // A missing controller becomes a failed Result with a text, so the editor handles it
            // like a transfer that failed.
            return controller != nullptr ? controller->writeUserImpulseKR (6, file, 5, 0, name, true)
                                         : juce::Result::fail ("No unit");
        };
        s.loadPreviewCabinet = []
        {
            // This service returns nothing, so without a controller the call simply has no effect
            // and the editor is not told.
            if (auto* controller = MainTraitement::getInstance())
                controller->loadPreviewCabinet();
        };
        s.prepareStore = [] (juce::Component& editor)
        {
            return StoreOpening::prepareStore (editor, StoreOpening::Variant::editor, nullptr);
        };
        s.setVendoryMode = [] (bool on)
        {
            if (auto* controller = MainTraitement::getInstance())
                controller->setVendoryMode (on ? 1 : 0);
        };
        return s;
    }();
    return services;
}
}
