/*
 * Takes the user from a store button to store mode. openStore goes straight in when store mode or
 * a preview is already on for the controller; otherwise prepareStore runs the server, log-in,
 * catalogue and version steps in that order, and the first one that fails ends the opening. The
 * steps reach windows and the main component through hooks, which fillDefaults completes before
 * the first is called. Log-in and catalogue state are global, so a later opening skips what is
 * already done.
 */
#include "screens/store/StoreOpening.h"

#include "app/MainComponent.h"
#include "app/ShellWindows.h"
#include "device/MainTraitement.h"
#include "device/ProgramVersion.h"
#include "screens/store/VendoryLoginWindow.h"
#include "screens/store/VendoryWaitWindow.h"
#include "web/ConnectionTest.h"
#include "web/StoreSession.h"
#include "web/VendoryStore.h"

namespace StoreOpening
{
namespace
{
    constexpr int catalogueActions[] = { 2, 1, 0, 4 };

    void fillDefaults (Hooks& hooks, juce::Component& editor)
    {
        // The hooks hold the main component weakly, as it may go while a modal window runs. The
        // editor is held by plain reference and must outlive the hooks. A hook the caller has set
        // is left as it is.
        auto* main = editor.findParentComponentOfClass<MainComponent>();
        juce::Component::SafePointer<MainComponent> safeMain (main);

        if (! hooks.serverAnswers)
            hooks.serverAnswers = [safeMain, &editor]
            {
                if (safeMain != nullptr)
                    return safeMain->showInternetError();

                auto* controller = MainTraitement::getInstance();

                if (controller == nullptr)
                    return false;

                const auto answer = ShellWindows::checkStoreLogin (controller->mAccount.login, controller->mAccount.password,
                                                                   &editor);
                return answer != ShellWindows::storeLoginCheckCancelled && gInternetReachable.load() != 0;
            };

        // Without a main component the answer is 0, so prepareStore does not start the update
        // check.
        if (! hooks.showVendoryNotice)
            hooks.showVendoryNotice = [safeMain] { return safeMain != nullptr ? safeMain->showVendoryNotice() : 0; };

        if (! hooks.startUpdateCheck)
            hooks.startUpdateCheck = [safeMain]
            {
                if (safeMain != nullptr)
                    safeMain->startConnectCheck (1);
            };

        if (! hooks.runWindow)
            hooks.runWindow = [&editor] (juce::Component& window)
            {
                ShellWindows::showCentred (window, editor);
                ShellWindows::afterShown (window);
                return ShellWindows::runModal (window);
            };
    }

    // The global flag decides success, not the window's exit code: the same window runs again
    // until the flag is set or the code is 0. Between tries the editor form also repeats the
    // server check and stops if it fails; the arcade form just shows the window again.
    bool logIn (Variant variant, Hooks& hooks, const std::function<void()>& buttonOff)
    {
        if (gStoreLoggedIn.load() != 0)
            return true;

        auto window = std::make_unique<VendoryLoginWindow>();

        while (gStoreLoggedIn.load() == 0)
        {
            if (hooks.runWindow (*window) == 0)
            {
                buttonOff();
                return false;
            }

            setBusyCursor (window.get(), false);

            if (variant == Variant::editor && gStoreLoggedIn.load() == 0 && ! hooks.serverAnswers())
            {
                buttonOff();
                return false;
            }
        }

        return true;
    }

    bool loadCatalogue (Hooks& hooks, const std::function<void()>& buttonOff)
    {
        auto& catalogue = getInternetInfosThread();

        if (catalogue.mDone.load())
            return true;

        // A pass that ended without data is run again (the arcade always starts one).
        if (catalogue.mState.load() != 1)
        {
            for (const int action : catalogueActions)
                catalogue.addAction (action);

            catalogue.start();
        }

        VendoryWaitWindow window;

        // Exit code 0 stops the opening; another code counts as loaded, without a second look at
        // mDone.
        if (hooks.runWindow (window) == 0)
        {
            buttonOff();
            return false;
        }

        return true;
    }
}

bool prepareStore (juce::Component& editor, Variant variant, juce::Button* button, Hooks hooks)
{
    // The store reads the service's reachability: the connection test refreshes it.
    getConnectionTest().send();
    fillDefaults (hooks, editor);
    juce::Component::SafePointer<juce::Button> safeButton (button);
    const bool editorForm = variant == Variant::editor;

    // Does nothing in the arcade form. The button is held weakly because it may be deleted while a
    // modal window is open.
    auto buttonOff = [safeButton, editorForm]
    {
        if (editorForm && safeButton != nullptr)
            safeButton->setToggleState (false, juce::dontSendNotification);
    };

    if (! hooks.serverAnswers())
    {
        buttonOff();
        return false;
    }

    // Both steps have already set the button off when they fail, so it is not done again here.
    if (! logIn (variant, hooks, buttonOff) || ! loadCatalogue (hooks, buttonOff))
        return false;

    // A newer published version keeps the store closed whatever the notice returns; an answer of 1
    // also starts the update check.
    if (VendoryStore::isNewerVersion (getInternetInfosThread().getSoftwareVersion(),
                                      gProgramVersion[0], gProgramVersion[1], gProgramVersion[2]))
    {
        if (hooks.showVendoryNotice() == 1)
            hooks.startUpdateCheck();

        buttonOff();
        return false;
    }

    return true;
}

bool openStore (juce::Component& editor, Variant variant, juce::Button* button, Hooks hooks)
{
    auto* controller = MainTraitement::getInstance();

    if (controller == nullptr)
        return false;

    const bool inStore = controller->mStoreModeEntered.load() != 0;
    const bool previewPlaying = controller->mStoreModeOn.load() != 0;

    // The editor form does not enter a store that is already open; the arcade form passes and sets
    // the mode again.
    if (variant == Variant::editor && inStore)
        return false;

    // The order matters: prepareStore, with its windows, runs only when neither flag was set.
    if (inStore || previewPlaying || prepareStore (editor, variant, button, std::move (hooks)))
    {
        controller->setVendoryMode (1);
        return true;
    }

    return false;
}
}
