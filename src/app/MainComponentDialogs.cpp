// The shell's modal windows: the one open dialog, its chains, and the
// blocking questions.
#include "app/MainComponent.h"

#include "app/ShellState.h"
#include "app/ShellWindows.h"
#include "device/AppState.h"
#include "device/ProgramVersion.h"

namespace
{
    // Half of supervisorPeriodMs: once the cabinet question has been answered, the tick runs every
    // 50 ms instead of every 100 ms until something sets the timer again.
    constexpr int defaultCabinetTimerMs = 50;
    // Must stay below 2, so that runDialogSequence leaves its loop when a unit change ends the
    // check-out window.
    constexpr int checkOutCancelCode = 0;

    // Put between the lines by joinIntoString, so the first line gets no indent: six lines of text
    // take five of these separators.
    const char* const hotkeyIndent = "\n\t\t\t\t\t\t\t\t\t\t\t\t\t\t";

    // Builds the text of window 22. Types 3 and 4 get four lines in all; any other type, including
    // the 0 that createDialog passes when there is no controller, gets the six lines with the
    // channel keys.
    juce::String hotkeyText (int productType)
    {
        juce::StringArray lines { "Page Up: Select previous device", "Page Down: Select next device" };

        if (productType == 3 || productType == 4)
            lines.addArray ({ "Ctrl + F: Open the Veldmark cabinet search mode",
                              "Alt + click on a parameter: Set default value" });
        else
            lines.addArray ({ "Direction arrows: Change channel focus", "Shift + C: Copy the selected channel",
                              "Shift + V: Paste to the selected channel",
                              "Alt + click on a parameter: Set default value" });

        return lines.joinIntoString (hotkeyIndent);
    }
}

/** Reports the end of a non-blocking window's modal state to its main component. */
class MainComponent::EditorModalComponentManager : public juce::ModalComponentManager::Callback
{
public:
    // Both pointers are kept as SafePointers because the modal manager owns this callback and may
    // still hold it after the window or the main component has been deleted.
    EditorModalComponentManager (MainComponent& ownerToUse, juce::Component& windowToUse, int codeToUse)
        : owner (&ownerToUse), window (&windowToUse), code (codeToUse)
    {
    }

    ~EditorModalComponentManager() override = default;

    void modalStateFinished (int result) override
    {
        // A window deleted in the meantime arrives here as null, and finishDialog ignores it; with
        // the main component gone the report is dropped altogether.
        if (auto* mainComponent = owner.getComponent())
            mainComponent->finishDialog (window.getComponent(), code, result);
    }

private:
    juce::Component::SafePointer<MainComponent> owner;
    juce::Component::SafePointer<juce::Component> window;
    int code;
};

//==============================================================================
bool MainComponent::isOpenDialogModal() const
{
    // Modal under a question of its own counts too: replacing it then would delete the
    // window that the question belongs to.
    return openDialog != nullptr && openDialog->isCurrentlyModal (false);
}

// Ends just the modal state and deletes nothing. The window is released later, by finishDialog for
// a non-blocking window or by runBlocking once its loop has returned.
void MainComponent::endOpenDialog (int exitCode)
{
    if (isOpenDialogModal())
        openDialog->exitModalState (exitCode);
}

// Shows the window and returns at once; the answer comes later through EditorModalComponentManager
// to finishDialog. The code travels with the callback, so the chain knows which window was
// answered.
void MainComponent::runNonBlocking (std::unique_ptr<juce::Component> window, int code)
{
    if (window == nullptr)
        return;

    // Any window still held here is deleted by this assignment. Its late report then carries a
    // null pointer and cannot be taken for an answer to the new window.
    openDialog = std::move (window);
    ShellWindows::showCentred (*openDialog, *this);
    // The window takes the keyboard only when it is showing and not waiting for the user. The
    // final false keeps JUCE from deleting it on dismissal, since openDialog owns it and a second
    // delete would follow.
    openDialog->enterModalState (openDialog->isShowing() && ! WindowFront::isWaitingForUser (*openDialog),
                                 new EditorModalComponentManager (*this, *openDialog, code), false);

    // The factory reset's questions name the unit: they go with it, and nothing follows them.
    const bool factoryResetQuestion = code == 17 || code == 18;
    openDialogWatch = watchUnitFor (*openDialog, factoryResetQuestion ? std::optional<int> (unitChangeExitCode) : std::nullopt);
}

// Being a UnitBoundWindow takes precedence over endCode: such a window is told of the change and
// decides for itself, even when the caller gave a code.
std::unique_ptr<UnitWatch> MainComponent::watchUnitFor (juce::Component& window, std::optional<int> endCode)
{
    // The lambdas below hold this SafePointer instead of the reference, so a change reported after
    // the window has gone finds null and does nothing.
    juce::Component::SafePointer<juce::Component> safeWindow (&window);

    if (dynamic_cast<UnitBoundWindow*> (&window) != nullptr)
    {
        return std::make_unique<UnitWatch> ([safeWindow] (UnitWatch::Change change)
        {
            if (auto* bound = dynamic_cast<UnitBoundWindow*> (safeWindow.getComponent()))
                bound->unitChanged (change);
        });
    }

    if (! endCode.has_value())
        return nullptr;

    // Ended as its own Cancel ends it; the supervisor, running again, then shows what a pull or
    // a plug shows anywhere else.
    return std::make_unique<UnitWatch> ([safeWindow, code = *endCode] (UnitWatch::Change change)
    {
        // A unit that comes back leaves the window up. Passing false to isCurrentlyModal also ends
        // a window that currently has another modal window above it.
        if (change != UnitWatch::Change::back && safeWindow != nullptr && safeWindow->isCurrentlyModal (false))
            safeWindow->exitModalState (code);
    });
}

// Runs the window in a modal loop and returns its exit code, or -1 when there is no window. With
// asOpenDialog the window moves into openDialog, where the rest of the class can reach it;
// otherwise it stays local to this call.
int MainComponent::runBlocking (std::unique_ptr<juce::Component> window, bool asOpenDialog, bool stopTimerAround,
                                DialogRunner::Owner owner, std::optional<int> endOnUnitChange)
{
    if (window == nullptr)
        return -1;

    // Remembered so that a timer the caller had already stopped is not started again at the end.
    const bool timerWasRunning = isTimerRunning();

    if (stopTimerAround)
        stopTimer();

    // Taken before the move below, which empties window; it identifies this call's window after
    // the loop.
    juce::Component::SafePointer<juce::Component> shown (window.get());

    if (asOpenDialog)
    {
        // The watch belongs to the dialog about to be replaced, so it goes first; this call's own
        // watch is the local one below.
        openDialogWatch.reset();
        openDialog = std::move (window);
    }

    auto& target = asOpenDialog ? *openDialog : *window;
    ShellWindows::showCentred (target, *this);
    auto unitWatch = watchUnitFor (target, endOnUnitChange);
    const auto result = ShellWindows::runModal (target, owner);
    // The watch goes before the window it follows is released.
    unitWatch.reset();

    // The program may have closed during the loop, this component with it.
    if (isQuitting())
        return result;

    // The loop dispatches other events, so openDialog may hold a different window by now; that one
    // must not be deleted here.
    if (asOpenDialog && openDialog.get() == shown.getComponent())
        openDialog.reset();

    // Already null when the window was moved into openDialog; otherwise this deletes it before the
    // supervisor runs again.
    window.reset();

    if (stopTimerAround && timerWasRunning)
        startTimer (supervisorPeriodMs);

    return result;
}

// Takes the report as being about whatever window is open now, so with none open it does nothing.
void MainComponent::modalDialogFinished (int code, int exitCode)
{
    finishDialog (openDialog.get(), code, exitCode);
}

void MainComponent::finishDialog (juce::Component* window, int code, int exitCode)
{
    // A late report of a window that is no longer the open one changes nothing.
    if (exitCode == -1 || window == nullptr || window != openDialog.get())
        return;

    openDialogWatch.reset();
    // Run without a loop of its own, the window hands the keyboard back as it goes, however
    // it was answered (a key or its close button leave no click on the main window).
    if (auto* dialog = dynamic_cast<VeldmarkDialogWindow*> (window))
    {
        dialog->setVisible (false);
        dialog->returnFocusToOwner();
    }

    // Must come before the chain below: showDialog refuses to open anything while openDialog is
    // set, and the next step would never appear.
    openDialog.reset();

    auto* controller = MainTraitement::getInstance();

    if (code == 17 && exitCode == 1)
    {
        showDialog (18);
    }
    else if (code == 18 && exitCode == 1)
    {
        // Started before window 19 is built, because createDialog reads the controller's progress
        // and state as that window's starting values.
        if (controller != nullptr)
            controller->startCabinetCheck (1);

        showDialog (19);
    }
    else if (code == 18 && exitCode == 0)
    {
        // Exit code 0 goes back one step to the first question. A unit change ends the window with
        // -2 instead, which matches no branch here, so the chain stops.
        showDialog (17);
    }
    else if (code == 19 && exitCode == 1)
    {
        showDialog (20);
    }
    else if (code == 19 && controller != nullptr)
    {
        // Closed by the user while the chain had stalled: the controller gives it up
        // and says so, and no later report of the unit drives it on.
        controller->abandonFactoryReset();
    }
}

//==============================================================================
void MainComponent::showDialog (int code)
{
    // Checked before createDialog, since building window 19 resets the factory reset's progress
    // fields and a refused request must not touch them.
    if (openDialog != nullptr)
        return;

    auto window = createDialog (code);

    if (window == nullptr)
        return;

    // Recorded for windows that really open through here; a refused or unknown code leaves the
    // previous value. Blocking windows and the connection window of startConnectCheck do not
    // change it.
    lastDialogCode = code;
    runNonBlocking (std::move (window), code);
}

// Builds a window without showing it, so showDialog can run it non-blocking and showInternetError
// can run the same window in a loop. Codes without a case give null, among them 16, which
// runDialogSequence handles itself.
std::unique_ptr<juce::Component> MainComponent::createDialog (int code)
{
    using ShellWindows::MessageLayout;
    auto* controller = MainTraitement::getInstance();
    const auto productType = controller != nullptr ? controller->mProductType.load() : 0;
    const auto deviceTitle = controller != nullptr ? controller->getDeviceTitle() : juce::String();

    switch (code)
    {
        case 6:
            return ShellWindows::createCheckInternet (1);

        case 7:
            return ShellWindows::createMessage ("Internet Connection Error", "Internet Connection Error",
                                                "The Veldmark website is not available now.\nPlease try later or contact support at "
                                                    + juce::String (supportUrl),
                                                { "Close" }, {});

        case 17:
            return ShellWindows::createMessage ("Factory Reset", "Factory Reset",
                                                "By performing a factory reset, all presets, Veldmark cabinets and setup parameters from your "
                                                    + deviceTitle
                                                    + " will be reset to their default values. All user impulses will also be erased from your device.\n\n"
                                                      "Click on \"Next\" to continue or \"Cancel\" to exit.",
                                                { "Cancel", "Next >" },
                                                MessageLayout { juce::Justification::horizontallyJustified, true,
                                                                80, 90, 180 });

        case 18:
            return ShellWindows::createFactoryResetConfirmation (deviceTitle);

        case 19:
        {
            auto window = ShellWindows::createMessage ("Factory Reset", "Running Factory Reset. Please wait",
                                                       "Processing...", { "Close" },
                                                       MessageLayout { juce::Justification::centred, true });
            // The members start from the controller's present values, so that movement is measured
            // from the opening of this window and nothing is left over from an earlier reset.
            factoryResetProgress = controller != nullptr ? controller->mChainProgress.load() : 0.0;
            factoryResetState = controller != nullptr ? controller->mOperationState.load() : 0;
            // Starts the stall period now: with factoryResetStallMs at 20000, an operation that
            // has not moved yet still gets its 20 seconds.
            factoryResetLastChange = juce::Time::getMillisecondCounter();
            factoryResetClosable = false;
            ShellWindows::addProgressBar (*window, factoryResetProgress);
            // The window opens with its Close button disabled, in step with factoryResetClosable
            // being false.
            ShellWindows::setButtonsEnabled (*window, false);
            ShellWindows::setBusy (*window, true);
            return window;
        }

        case 20:
            return ShellWindows::createMessage ("Factory Reset", "Factory Reset Succeeded!",
                                                "Your Corvane device has been successfully reset.", { "Close" },
                                                MessageLayout { juce::Justification::centred, true });

        case 21:
            return ShellWindows::createMessage ("About", "About Corvane Duzude",
                                                "Corvane Duzude version " + gProgramVersionText + "\n\n(c) "
                                                    + juce::String (juce::Time::getCurrentTime().getYear())
                                                    + " Veldmark Audio Engineering.\nFree software under the GNU General Public "
                                                      "License, version 3 or later (see the LICENSE file).",
                                                { "OK" }, MessageLayout { juce::Justification::centred, true });

        case 22:
            return ShellWindows::createMessage ("HotKeys", "Hotkeys", hotkeyText (productType), { "OK" },
                                                MessageLayout { juce::Justification::centredLeft, true,
                                                                140, 60, 180 });

        default:
            return nullptr;
    }
}

//==============================================================================
bool MainComponent::showInternetError()
{
    // Returns true when the account check got a reply, whether the account was accepted or
    // refused. False covers a missing controller, a cancelled check, a closing program and a
    // failure that has just been shown to the user.
    auto* controller = MainTraitement::getInstance();

    if (controller == nullptr)
        return false;

    const auto answer = ShellWindows::checkStoreLogin (controller->mAccount.login, controller->mAccount.password, this);

    if (answer == ShellWindows::storeLoginCheckCancelled || isQuitting())
        return false;

    if (answer == ConnectThread::refused || answer == ConnectThread::accepted)
        return true;

    // No reply at all brings up the connection check window, any other failure the web site
    // message. The supervisor's timer keeps running meanwhile.
    runBlocking (answer == ConnectThread::noReply ? ShellWindows::createCheckInternet (1) : createDialog (7), true, false);
    return false;
}

void MainComponent::startConnectCheck (int jobKind)
{
    auto& thread = getConnectThread();

    // The credentials are handed over before the start, so the job runs with the account as it is
    // now.
    if (auto* controller = MainTraitement::getInstance())
        thread.setCredentials (controller->mAccount.login, controller->mAccount.password);

    thread.start (jobKind);

    // The check has already started and goes on without a window of its own; replacing the modal
    // dialog would delete a question the user is still answering.
    if (isOpenDialogModal())
        return;

    connectWindowShown = true;
    runNonBlocking (ShellWindows::createCheckInternet (0), 6);
}

int MainComponent::confirmLogOut()
{
    return runBlocking (ShellWindows::createYesNo ("Log Out", "Log Out", "Are you sure you want to log out?", "No", "Yes"),
                        true, false, DialogRunner::Owner::shell);
}

int MainComponent::showVendoryNotice()
{
    // The supervisor is stopped while this question is up and resumes at its 100 ms period if it
    // was running before.
    return runBlocking (ShellWindows::createYesNo ("La Vendory is evolving!", "La Vendory is evolving!",
                                                   "To give you access to a better user experience and new funtionnalities, "
                                                   "we improved La Vendory. This version requires to update Corvane Duzude, "
                                                   "please proceed by clicking on the \"Update\" button.",
                                                   "Cancel", "Update"),
                        true, true);
}

int MainComponent::runBackupAndMigrate()
{
    return runBlocking (ShellWindows::createBackupAndMigrate(), true, false, DialogRunner::Owner::shell);
}

// Returns the window's exit code, -1 without asking for a product type not listed below, or
// unitChangeExitCode when the unit changes while the question is up.
int MainComponent::askLoadDefaultCabinets()
{
    auto* controller = MainTraitement::getInstance();
    const auto productType = controller != nullptr ? controller->mProductType.load() : 0;

    juce::String name;
    int cabinets = 0, minutes = 0;

    switch (productType)
    {
        // Each case fills the wording of the message: type 3, for example, asks about a "Corvane
        // Vanta" with 32 cabinets and about 10 minutes.
        case 1: name = "KR-404"; cabinets = 50; minutes = 30; break;
        case 6: name = "Orrel";  cabinets = 50; minutes = 30; break;
        case 3: name = "Vanta";  cabinets = 32; minutes = 10; break;
        case 4: name = "Dxr";    cabinets = 32; minutes = 10; break;
        default: return -1;
    }

    const auto message = "Your Corvane " + name + " does not have any Veldmark virtual cabinet installed.\n"
                         "Do you want to automatically load the " + juce::String (cabinets)
                         + " default Veldmark virtual cabinets ?\nIt will take about " + juce::String (minutes)
                         + " minutes.\n\nYou can also install virtual cabinets manually. Choose this option if you want "
                           "to install virtual cabinets other than the default ones, or if you want to to it later.";

    // Escape leaves the cabinets to the user rather than starting a long load.
    auto window = ShellWindows::createYesNoLongButtons ("Cabinet installation window", "Veldmark virtual cabinet installation",
                                                        message, "Load default cabinets", "Load cabinets manually", true);
    // Stopped here and not through runBlocking's stopTimerAround, which would restart the timer at
    // supervisorPeriodMs; this method wants the shorter period afterwards.
    stopTimer();
    const auto answer = runBlocking (std::move (window), false, false, DialogRunner::Owner::shell, unitChangeExitCode);

    // After the loop the program may be closing and this component gone, so the timer must not be
    // touched then. Otherwise it starts whether or not it was running before the question.
    if (! isQuitting())
        startTimer (defaultCabinetTimerMs);

    return answer;
}

// Resolves a code to the one the caller should act on. 17 comes straight back; 16 runs the
// check-out window and goes on with its exit code, so a 0 ends the loop and is returned, while
// another 16 shows the window again.
int MainComponent::runDialogSequence (int code)
{
    while (code >= 2 && code <= 32)
    {
        if (code != 16)
            return code;

        // The timer stays stopped around the wait, yet a pull or a plug still ends it at once.
        code = runBlocking (ShellWindows::createCheckOut(), true, true, DialogRunner::Owner::screen, checkOutCancelCode);

        if (isQuitting())
            return code;
    }

    return code;
}
