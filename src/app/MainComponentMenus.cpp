// The menu bar and the unit hotkeys.
#include "app/MainComponent.h"

#include "app/ControllerAccess.h"
#include "app/ShellState.h"
#include "device/AppState.h"
#include "device/UserStore.h"
#include "app/ShellWindows.h"
#include "app/SignInWindow.h"
#include "ui/CorvaneLookAndFeel.h"
#include "web/WebAddresses.h"

namespace
{
    // These values are the positions of the names in getMenuBarNames(), since the menu bar hands
    // back an index and no name. Keep both orders the same; updateMenu stands last because its
    // name is not always there.
    enum Menu { fileMenu, deviceMenu, managersMenu, userMenu, viewMenu, foldersMenu, helpMenu, updateMenu };

    constexpr int quitSettleMs = 5;
    // Bounds the search for the current unit in followUnitStep().
    constexpr int maxUnitPosition = 100;
    // The item that bears this id is disabled. As a unit position it would be 999, which the range
    // check in menuItemSelected() refuses for any shorter list.
    constexpr int noUnitItemId = 1000;
    const char* const noUnitText = "No unit found";
    const char* const noUnitWindowTitle = "Corvane Duzude KR404";

    // A type without a case gives an empty string, so the unit is then listed by its name alone.
    juce::String modelSuffix (int productType)
    {
        switch (productType)
        {
            case 3:  return " - Vanta";
            case 4:  return " - D.X.R.";
            case 1:  return " - KR-404";
            case 6:  return " - Orrel";
            case 2:  return " - PL-505";
            default: return {};
        }
    }

    // Builds the path without looking at the disk; the Help menu tests that the file exists before
    // it offers the item.
    juce::File getManualFile()
    {
        return juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
            .getChildFile ("Veldmark Audio Engineering").getChildFile ("Docs")
            .getChildFile ("EN_MANUAL_Corvane_Remote.pdf");
    }
}

juce::StringArray MainComponent::getMenuBarNames()
{
    juce::StringArray names { "File", "Device", "Managers", "User", "View", "Folders", "Help" };
    auto* controller = MainTraitement::getInstance();

    // Added at the end so that the seven names before it keep their indexes whether or not it is
    // there.
    if (controller != nullptr && controller->mAdvanced != 0)
        names.add ("Update");

    return names;
}

// Builds the menu afresh from the current state at each call. Item ids start again in each menu (1
// is "Exit" in one and "Log In" in another), so menuItemSelected() needs the menu index as well as
// the id.
juce::PopupMenu MainComponent::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    auto* controller = MainTraitement::getInstance();
    const auto view = ShellState::currentViewIndex;
    const auto hasUser = UserStore::getInstance()->hasCurrentUser();
    // Without a controller the type counts as 0, which leaves "Factory Reset" out of the User
    // menu.
    const auto productType = controller != nullptr ? controller->mProductType.load() : 0;

    switch (topLevelMenuIndex)
    {
        case fileMenu:
            menu.addItem (1, "Exit");
            break;

        case deviceMenu:
        {
            if (controller == nullptr)
            {
                menu.addItem (noUnitItemId, noUnitText, false);
                break;
            }

            // What the last pass found; this one keeps the list fresh for the next opening.
            ControllerAccess::refreshUnitList();
            const auto serial = ControllerAccess::getSerial (*controller);
            const auto units = ControllerAccess::getDeviceList (*controller);

            // The id is the position plus one, because JUCE keeps 0 for a menu closed without a
            // choice: the first unit gets 1, and menuItemSelected() takes the one off again. The
            // tick marks the unit whose serial is the current one.
            for (int i = 0; i < units.size(); ++i)
                menu.addItem (i + 1, units[i].name + modelSuffix (units[i].getKnownModel()), true, units[i].serial == serial);

            // A menu with no item opens no window, and the menu bar would wait for ever for
            // it to close: every later menu would stay shut.
            if (units.isEmpty())
                menu.addItem (noUnitItemId, noUnitText, false);

            break;
        }

        case managersMenu:
            // One item stands for two views, since choosing it opens either the editor or the
            // arcade view; both must tick it.
            menu.addItem (1, "Edit window", view != 0, view == 1 || view == 6);
            menu.addSeparator();
            // For the three managers the item id is also the view number: menuItemSelected()
            // stores the id in chosenView, so these ids cannot be renumbered alone.
            menu.addItem (2, "Memory manager", view != 0, view == 2);
            menu.addItem (3, "Preset manager", view != 0, view == 3);
            menu.addItem (4, "Setup manager", view != 0, view == 4);
            break;

        case userMenu:
            menu.addItem (1, "Log In", ! hasUser);
            menu.addItem (2, "Log Out", hasUser);
            menu.addSeparator();
            menu.addItem (3, "Go to my Veldmark account...", hasUser);

            if (productType == 3 || productType == 4)
                menu.addItem (8, "Factory Reset", hasUser);

            break;

        case viewMenu:
        {
            // The exact comparisons below hold because 0.5, 0.75 and 1.0 have exact float values
            // and menuItemSelected() sets the same literals. Any other scale leaves all three
            // sizes unticked.
            const auto scale = controller != nullptr ? controller->mGuiSize : uiScale;
            const auto enabled = view != 0 && view != 5;
            menu.addItem (1, "S", enabled, scale == 0.5f);
            menu.addItem (2, "M", enabled, scale == 0.75f);
            menu.addItem (3, "XL", enabled, scale == 1.0f);
            break;
        }

        case foldersMenu:
            menu.addItem (1, "Select user impulse directory");
            menu.addItem (2, "Select preset directory");
            break;

        case helpMenu:
            // The ids are fixed, so leaving this item out does not shift the others: the website
            // stays 2.
            if (getManualFile().existsAsFile())
                menu.addItem (1, "User manual");

            menu.addItem (2, "Go to Veldmark website");
            menu.addItem (3, "Check for updates");
            menu.addItem (4, "About");
            menu.addItem (5, "Hotkeys");
            break;

        case updateMenu:
            menu.addItem (6, "Update firmware");
            break;

        default:
            break;
    }

    return menu;
}

void MainComponent::menuItemSelected (int menuItemID, int topLevelMenuIndex)
{
    auto* controller = MainTraitement::getInstance();

    if (controller == nullptr)
        return;

    // The menu's own window has just closed over this one; many choices open a modal
    // window next, and the area the menu covered must not stay drawn behind it.
    if (auto* window = getTopLevelComponent())
        window->repaint();

    switch (topLevelMenuIndex)
    {
        case fileMenu:
            if (menuItemID == 1)
            {
                // The flag goes up before anything else: timerCallback() and the code that resumes
                // after a modal window test isQuitting() and stop there.
                setQuitting();
                juce::Thread::sleep (quitSettleMs);
                stopTimer();

                // The quit sequence deletes this component: it runs once this call has returned.
                juce::MessageManager::callAsync ([]
                {
                    if (auto* app = juce::JUCEApplicationBase::getInstance())
                        app->systemRequestedQuit();
                });
            }
            break;

        case deviceMenu:
        {
            // Set while the default cabinets are being loaded into the unit; chooseAutoLoadView()
            // clears it when that is over. Until then the choice of another unit is ignored.
            if (controller->mLaunchedForUnit != 0)
                break;

            // The list is read again and may be shorter than when the menu was built. The range
            // check drops an id past its end: with two units left, id 3 gives index 2, which is
            // not below 2.
            const auto units = ControllerAccess::getDeviceList (*controller);

            if (juce::isPositiveAndBelow (menuItemID - 1, units.size()))
            {
                ControllerAccess::selectUnit (*controller, units[menuItemID - 1]);
                // The idle view stands in until a supervisor tick finds the chosen unit ready and
                // picks its view.
                setView (View::idleView);
            }
            break;
        }

        case managersMenu:
            if (menuItemID == 1)
            {
                // The managers are numbered 0 to 2, so -1 names none of them. The request outlives
                // this call: each tick that chooses a view asks chooseManagerView() first, and a
                // manager still requested there would replace the edit view.
                ShellState::requestManager (-1);
                chosenView = controller->mEditingMode.load() != 0 ? View::arcadeView : View::editorView;
            }
            else if (menuItemID >= 2 && menuItemID <= 4)
            {
                // "Preset manager", id 3, becomes manager 1 and view 3.
                ShellState::requestManager (menuItemID - 2);
                chosenView = menuItemID;
            }
            else
            {
                break;
            }

            setView (chosenView);
            break;

        case userMenu:
            if (menuItemID == 1)
            {
                setView (View::idleView);
                refreshWindowTitle();
                // Only the password goes; the login stays because openSignInDialog() fills the
                // window with it.
                controller->mAccount.password.clear();
                openSignInDialog();

                // The sign-in window runs its own modal loop, and the program may have begun to
                // quit before it returned.
                if (! isQuitting())
                    repaint();
            }
            else if (menuItemID == 2)
            {
                if (confirmLogOut() == 1 && ! isQuitting())
                {
                    setView (View::idleView);
                    // The start's check of the old account must not light ONLINE afterwards.
                    storedAccountCheck.reset();
                    // Comes before the sign-in window, which takes its login from the controller's
                    // account and so shows what the log-out left there.
                    controller->logOut();
                    refreshWindowTitle();
                    openSignInDialog();
                }
            }
            else if (menuItemID == 3)
            {
                pageOpening.open (juce::URL (gStoreBaseUrl + "index.php?controller=my-account"));
            }
            else if (menuItemID == 8)
            {
                showDialog (17);
            }
            break;

        case viewMenu:
            if (menuItemID >= 1 && menuItemID <= 3)
                setUiScale (menuItemID == 1 ? 0.5f : menuItemID == 2 ? 0.75f : 1.0f);
            break;

        case foldersMenu:
            // chooseFolder() counts from 0: the impulse directory is 0, the preset directory 1.
            if (menuItemID == 1 || menuItemID == 2)
                controller->chooseFolder (menuItemID - 1);
            break;

        case helpMenu:
            switch (menuItemID)
            {
                case 1: getManualFile().startAsProcess(); break;
                // The page is opened when showInternetError() returns true.
                case 2: if (showInternetError()) pageOpening.open (juce::URL (webSiteUrl)); break;
                case 3:
                    // Asked for by the user: an update declined earlier is offered again.
                    if (controller->mMigrationStep.load() == 1)
                        controller->mMigrationStep = 0;

                    startConnectCheck (0);
                    break;
                case 4: showDialog (21); break;
                case 5: showDialog (22); break;
                default: break;
            }
            break;

        case updateMenu:
            if (menuItemID == 6)
            {
                // Two outcomes need a window here. Otherwise the supervisor shows the update
                // screen once the unit reports its update mode.
                const auto restart = controller->requestFirmwareUpdateMode();

                // A unit whose update moves its presets has them saved and checked first; one
                // that would find nothing to take in its update mode is not sent there.
                if (restart == MainTraitement::FirmwareRestart::backupFirst)
                    runBackupAndMigrate();
                else if (restart == MainTraitement::FirmwareRestart::noPackage)
                    runBlocking (ShellWindows::createMessage ("Firmware update", "Corvane firmware update",
                                                              controller->checkFirmwarePackage().getErrorMessage()
                                                                  + "\nYour Corvane was not restarted.",
                                                              { "OK" }, {}),
                                 true, false);
            }
            break;

        default:
            break;
    }
}

void MainComponent::sayWhereThePageIs (const juce::String& message)
{
    ShellWindows::MessageLayout layout;
    layout.keepPathsWhole = true;
    runBlocking (ShellWindows::createMessage ("Web Page", "Web page", message, { "OK" }, layout), true, false);
}

// The scale is held in three places that must agree: this component, the controller's saved
// configuration, which the View menu ticks from, and the look and feel.
void MainComponent::setUiScale (float scale)
{
    uiScale = scale;

    if (auto* controller = MainTraitement::getInstance())
    {
        controller->mGuiSize = scale;
        controller->saveConfig();
    }

    // Set before the view is laid out again, so that whatever reads the scale during resized()
    // finds the new one.
    CorvaneLookAndFeel::getInstance().uiScale = scale;

    if (currentView != nullptr)
    {
        // Called by hand because JUCE calls resized() by itself only when the bounds change. If
        // the view takes another size here, the next tick fits this component to it.
        currentView->resized();
        currentView->repaint();
    }
}

void MainComponent::refreshWindowTitle()
{
    auto* window = getParentWindow();
    auto* controller = MainTraitement::getInstance();

    if (window == nullptr || controller == nullptr)
        return;

    // With no unit listed the window bears the program's own name.
    const auto title = ControllerAccess::getDeviceList (*controller).isEmpty() ? juce::String (noUnitWindowTitle)
                                                                              : buildWindowTitle();

    // The supervisor calls this on nearly every tick, so the name is set only when it differs,
    // which spares the native window needless updates.
    if (window->getName() != title)
        window->setName (title);
}

// Asks for the account in a modal window, then starts a check that answers later through
// finishSignIn(). A refusal leads back here with the error text and the login that was tried.
void MainComponent::openSignInDialog (const juce::String& errorText, const juce::String& typedLogin)
{
    auto* controller = MainTraitement::getInstance();

    // One account check at a time: its answer opens the window again when it must.
    if (controller == nullptr || signInCheck != nullptr)
        return;

    // A login just typed comes before the stored one, so a refused address is shown again instead
    // of the old account's.
    auto window = std::make_unique<SignInWindow> (typedLogin.isNotEmpty() ? typedLogin : controller->mAccount.login, errorText);
    // Some callers may come with the timer already stopped; it is started again below only if it
    // was running here.
    const bool timerWasRunning = isTimerRunning();
    stopTimer();
    // From here openDialog owns the window. The reference signIn is valid until
    // openDialog.reset(), so the login and password are copied out before that.
    openDialog = std::move (window);
    auto& signIn = static_cast<SignInWindow&> (*openDialog);
    ShellWindows::showCentred (signIn, *this);
    signIn.grabInitialFocus();
    // The supervisor waits. The window is about the account, not the unit: it stays through a
    // pull or a plug with what the user typed, and what they changed shows once it is answered.
    const auto result = ShellWindows::runModal (signIn, DialogRunner::Owner::shell);

    // The program may have begun to quit inside the modal loop: the timer must not start again and
    // no check may begin.
    if (isQuitting())
        return;

    const auto login = signIn.getLogin();
    const auto password = signIn.getPassword();
    openDialog.reset();

    if (timerWasRunning)
        startTimer (supervisorPeriodMs);

    // Tested after the window is released and the timer restarted, so giving up leaves the
    // supervisor running as before.
    if (result != 1)
        return;

    // The service may take its time: the window keeps answering (its menus among them)
    // while the wait cursor says that the account is being checked.
    showOverlay();
    storedAccountCheck.reset();
    // The login and password are captured by value, because this call has long returned when the
    // answer comes.
    signInCheck = std::make_unique<StoreLoginCheck> (login, password, [this, login, password] (int answer)
    {
        // Called from the check itself, which goes once this call has returned.
        juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<MainComponent> (this), login, password, answer]
        {
            if (safeThis != nullptr)
                safeThis->finishSignIn (login, password, answer);
        });
    });
    // Started once signInCheck holds it, so that the guard at the top and the reset in
    // finishSignIn() both see the check, however soon it answers.
    signInCheck->start();
}

void MainComponent::finishSignIn (const juce::String& login, const juce::String& password, int answer)
{
    // Must come first: openSignInDialog() returns at once while signInCheck is set, so a refused
    // login could not bring the window back.
    signInCheck.reset();
    hideOverlay();

    auto* controller = MainTraitement::getInstance();

    if (controller == nullptr || isQuitting())
        return;

    if (answer == ConnectThread::accepted)
    {
        // The account is stored only here, after the service has accepted it; the title is
        // refreshed afterwards.
        controller->storeAcceptedLogin (login, password);
        refreshWindowTitle();
        return;
    }

    if (answer == ConnectThread::refused)
    {
        // Only the password was refused as far as the user knows: the e-mail stays to be corrected.
        openSignInDialog ("Wrong E-mail or password", login);
        return;
    }

    runBlocking (answer == ConnectThread::noReply ? ShellWindows::createCheckInternet (1) : createDialog (7), true, true,
                 DialogRunner::Owner::shell);
}

//==============================================================================
bool MainComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() == juce::KeyPress::pageUpKey)
    {
        // Returning true tells JUCE that the key is used up; any other key gets false and goes on
        // to the next listener.
        stepUnit (-1);
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::pageDownKey)
    {
        stepUnit (1);
        return true;
    }

    return false;
}

// The hotkeys act on key presses alone, so changes of key state are passed on.
bool MainComponent::keyStateChanged (bool, juce::Component*)
{
    return false;
}

// The direction is one value and not a queue: a second key before the tick takes the step
// overwrites the first.
void MainComponent::stepUnit (int direction)
{
    // The pass runs on its own thread; the supervisor's tick takes the step once it has ended.
    unitStepDirection = direction;
    unitStepPass.start();
}

// Called from the supervisor tick, and does nothing until takeEnd() reports that a pass has ended.
// The unit list is read only then, so the step is taken on what that pass found.
void MainComponent::followUnitStep()
{
    if (! unitStepPass.takeEnd())
        return;

    auto* controller = MainTraitement::getInstance();

    if (controller == nullptr)
        return;

    const auto direction = unitStepDirection;
    const auto units = ControllerAccess::getDeviceList (*controller);

    if (units.size() < 2)
        return;

    const auto serial = ControllerAccess::getSerial (*controller);
    int position = 0;

    // The search ends at the current serial, at an entry of device type 0, at the end of the list
    // or at position 100. The size is tested first, so no entry past the end is read.
    while (position < units.size() && position < maxUnitPosition && units[position].deviceType != 0
           && units[position].serial != serial)
        ++position;

    // The loop can end without a match, so the serial is compared once more; when the current unit
    // is not found, no step is taken.
    if (position >= maxUnitPosition || position >= units.size() || units[position].serial != serial)
        return;

    const auto last = units.size() - 1;
    int next = -1;

    // Steps wrap round, provided the last entry has a device type. With three units, up from
    // position 0 goes to 2 and down from 2 goes to 0; if entry 2 has type 0, the wrap gives -1 and
    // the current unit stays.
    if (direction < 0)
        next = position > 0 ? position - 1 : (units[last].deviceType != 0 ? last : -1);
    else
        next = position < last ? position + 1 : (units[last].deviceType != 0 ? 0 : -1);

    if (next >= 0)
        ControllerAccess::selectUnit (*controller, units[next]);
}
